#pragma once
// A banded report defined in C++: page set-up, bands of positioned items, sections of rows
// with groups, and named variables. prepare() lays it out into pages (see prepared_report.h).
//
//   Report r;
//   r.title.height = 12;
//   r.title.text({0, 0, 190, 8}, "Faturamento por mês", {.pointSize = 14, .bold = true});
//   r.pageFooter.text({0, 0, 190, 5}, pageNumber() + " de " + totalPages(), {.align = Qt::AlignRight});
//   Section& s = r.addSection(std::make_shared<DataSetRows>(dataSet));
//   Group& month = s.addGroup("DT_FATURAMENTO");
//   month.header.text({0, 0, 60, 5}, "Mês: " + field("DT_FATURAMENTO", "mmmm/yyyy"));
//   s.detail.text({0, 0, 80, 5}, field("NM_PRODUTO"));
//   month.footer.text({150, 0, 40, 5}, sum("VL_TOTAL", "%2.2m"), {.align = Qt::AlignRight});
//   PreparedReport pages = r.prepare();
//
// Positions and sizes are millimetres; x from the left margin, y from the band's top.

#include "platform/fb/value.h"
#include "platform/report/expr.h"
#include "platform/report/row_source.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRectF>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qv::report {

struct PreparedReport;

// Told while prepare() lays the detail rows out: rows laid out so far and the rows of the whole
// layout (each row is laid out twice, first to count the pages). It may run the event loop; an
// exception it throws ends the layout and comes out of prepare().
using LayoutProgress = std::function<void(int done, int total)>;

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 10;

    QPageLayout pageLayout() const;
    QSizeF contentSizeMm() const;  // the page less its margins
};

struct TextStyle {
    double pointSize = 8;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    // Wraps at the item's width and grows the item, and its band, to the text's height.
    bool stretch = false;
};

struct Item {
    enum class Kind { Text, Line, Image };
    Kind kind = Kind::Text;
    QRectF rect;  // mm in the band; a line runs from the top-left to the bottom-right corner
    Expr text;
    TextStyle style;
    QImage image;  // a null image draws nothing
};

struct Band {
    double height = 0;  // mm; the band is left out while it has no height and no items
    std::vector<Item> items;

    Band& text(const QRectF& rect, const Expr& text, const TextStyle& style = {});
    Band& line(const QRectF& rect);
    Band& image(const QRectF& rect, const QImage& image);
    bool isEmpty() const { return items.empty() && height <= 0; }
};

// Printed when the value of `field` changes from one detail row to the next: the footer
// after the last row of a run, the header before the first.
struct Group {
    QString field;
    Band header;
    Band footer;
};

struct Section {
    std::shared_ptr<const RowSource> rows;  // none: no detail rows
    Band header;        // once, before the column header
    Band columnHeader;  // at the section's start and again on each page it continues on
    std::deque<Group> groups;  // outermost first
    Band detail;        // once per row
    Band footer;        // after the last row, with the section's sums

    Group& addGroup(const QString& field);
};

class Report {
public:
    PageSetup page;
    Band title;       // top of the first page
    Band pageHeader;  // top of every page, below the title on the first
    Band pageFooter;  // bottom of every page
    Band summary;     // after the last section, with the report's sums

    Section& addSection(std::shared_ptr<const RowSource> rows = {});
    const std::deque<Section>& sections() const { return m_sections; }

    // Names are case-insensitive; an unknown name shows "".
    void setVariable(const QString& name, const qv::fb::Value& value);
    const qv::fb::Value* variable(const QString& name) const;

    // What printTime() shows; the moment of prepare() when not set.
    void setPrintTime(const QDateTime& when) { m_printTime = when; }

    // Lays the report out, twice: the second pass knows the page count.
    PreparedReport prepare(const LayoutProgress& progress = {}) const;

private:
    std::deque<Section> m_sections;
    QHash<QString, qv::fb::Value> m_variables;
    QDateTime m_printTime;
};

}  // namespace qv::report
