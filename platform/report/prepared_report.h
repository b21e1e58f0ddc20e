#pragma once
// A report laid out into pages: every band placed with its texts resolved, ready to paint.

#include "platform/report/report.h"

#include <QString>

#include <vector>

namespace qv::report {

enum class BandKind {
    Title, PageHeader, SectionHeader, ColumnHeader, GroupHeader, Detail, GroupFooter,
    SectionFooter, Summary, PageFooter
};

struct PlacedItem {
    Item::Kind kind = Item::Kind::Text;
    QRectF rect;  // mm from the content area's top-left corner (inside the margins)
    QString text;
    TextStyle style;
    QImage image;
};

struct PlacedBand {
    BandKind kind = BandKind::Detail;
    double top = 0;  // mm from the content area's top
    double height = 0;
    std::vector<PlacedItem> items;
};

struct PreparedPage {
    std::vector<PlacedBand> bands;
};

struct PreparedReport {
    PageSetup page;
    std::vector<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Plain text of the pages, one line per band: its top and height in mm, its kind and the
// texts of its items joined with " | " (an image shows as "[imagem]"). For tests and logs.
QString toText(const PreparedReport& report);

}  // namespace qv::report
