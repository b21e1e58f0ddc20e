/*
 * Lays a report definition out into pages of placed bands, and can dump the result as plain text.
 * Report::prepare() runs two Layouter passes over the same definition: the first yields the page
 * count, the second resolves the texts with that count at hand. Within a pass the rows of a
 * section are walked in order, group changes close and open bands, and place() moves a cursor down
 * the page, breaking it when a band does not fit. Sums build up row by row on the way, so a band
 * shows what has been added by the time it is built.
 */
#include "platform/report/report.h"

#include "platform/report/evaluator.h"
#include "platform/report/prepared_report.h"

#include <QFontMetricsF>

#include <algorithm>
#include <optional>

namespace qv::report {

using detail::EvalContext;
using detail::SectionRows;
using detail::Totals;

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(size), orientation, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                       QPageLayout::Millimeter);
}

// With the defaults, A4 portrait and 10 mm margins, this gives 190 x 277 mm, the area the bands
// are laid out in.
QSizeF PageSetup::contentSizeMm() const
{
    return pageLayout().paintRect(QPageLayout::Millimeter).size();
}

Band& Band::text(const QRectF& rect, const Expr& text, const TextStyle& style)
{
    items.push_back(Item{Item::Kind::Text, rect, text, style, {}});
    return *this;
}

Band& Band::line(const QRectF& rect)
{
    items.push_back(Item{Item::Kind::Line, rect, {}, {}, {}});
    return *this;
}

Band& Band::image(const QRectF& rect, const QImage& image)
{
    items.push_back(Item{Item::Kind::Image, rect, {}, {}, image});
    return *this;
}

// The reference stays valid when further groups are added, because appending to a deque leaves its
// elements where they are.
Group& Section::addGroup(const QString& field)
{
    groups.push_back(Group{field, {}, {}});
    return groups.back();
}

// As with groups, the returned section can still be filled in after others have been added.
Section& Report::addSection(std::shared_ptr<const RowSource> rows)
{
    m_sections.emplace_back();
    m_sections.back().rows = std::move(rows);
    return m_sections.back();
}

// Stored under the upper-cased name, so a second call that differs only in case replaces the first
// value.
void Report::setVariable(const QString& name, const qv::fb::Value& value)
{
    m_variables.insert(name.toUpper(), value);
}

// Null for an unknown name. The pointer leads into the hash, so a later setVariable() may
// invalidate it.
const qv::fb::Value* Report::variable(const QString& name) const
{
    const auto it = m_variables.constFind(name.toUpper());
    return it == m_variables.constEnd() ? nullptr : &*it;
}

namespace {

// Resolution at which text is measured. One pixel is about 0.02 mm, so rounding to pixels hardly
// shows in a height.
constexpr double kMetricsDpi = 1200;

// The detail rows of both passes, told as each one is laid out.
class Progress {
public:
    Progress(const Report& report, const LayoutProgress& tell) : m_tell(tell)
    {
        for (const Section& s : report.sections()) m_total += s.rows ? s.rows->rowCount() : 0;
        // Both passes report to this one object, so 30 rows give a total of 60: the first pass
        // tells 1 to 30 and the second 31 to 60.
        m_total *= 2;
    }
    void row()
    {
        if (m_tell) m_tell(++m_done, m_total);
    }

private:
    // Only a reference: the callback must outlive this object, as the parameter of prepare() does.
    const LayoutProgress& m_tell;
    int m_done = 0;
    int m_total = 0;
};

// One pass of the layout: places the bands on pages, breaking a page where the next band
// would reach the page footer.
class Layouter {
public:
    // Without `totalPages` the pass only counts pages: it resolves just the texts that
    // decide a band's height.
    Layouter(const Report& report, std::optional<int> totalPages, const QDateTime& printTime, Progress& progress)
        : m_report(report), m_sums(report), m_countOnly(!totalPages), m_totalPages(totalPages.value_or(0)),
          m_printTime(printTime), m_progress(progress),
          m_metricsDevice(1, 1, QImage::Format_Mono)
    {
        // An image states its resolution in dots per metre, here 1200 / 0.0254, rounded to 47244.
        // The 1x1 image only gives the fonts a fixed resolution, so measured heights do not depend
        // on the screen or printer in use.
        const int dpm = qRound(kMetricsDpi / 0.0254);
        m_metricsDevice.setDotsPerMeterX(dpm);
        m_metricsDevice.setDotsPerMeterY(dpm);
        m_result.page = report.page;
        // On A4 portrait with 10 mm margins and a 5 mm page footer, the bands may reach down to
        // 277 - 5 = 272 mm.
        m_bottom = report.page.contentSizeMm().height() - (report.pageFooter.isEmpty() ? 0 : report.pageFooter.height);
    }

    // Works once per object, as the result is moved out at the end. The first page is started
    // before any section, so a report without rows still has one page.
    PreparedReport run()
    {
        startPage();
        for (const Section& section : m_report.sections()) layoutSection(section);
        place(m_report.summary, BandKind::Summary, context(nullptr, -1, &m_reportTotals));
        endPage();
        return std::move(m_result);
    }

private:
    // The page number is the count of pages begun, so it is 1-based and right only once
    // startPage() has added the page. Rows and totals go in by pointer and must outlive the use of
    // the context.
    EvalContext context(const SectionRows* rows, int row, const Totals* totals) const
    {
        return EvalContext{&m_report, rows, row, totals, static_cast<int>(m_result.pages.size()), m_totalPages,
                           m_printTime};
    }

    // Height a wrapped text needs in an item, keeping the space above and below that the item
    // leaves around one line, so that its first line sits level with one-line neighbours.
    double stretchedHeightMm(const QString& text, const TextStyle& style, const QRectF& rect) const
    {
        const QFontMetricsF metrics(detail::fontFor(style), &m_metricsDevice);
        const double pxPerMm = kMetricsDpi / 25.4;
        // The height of 1e9 leaves the text free to grow downwards, so only the width makes it
        // wrap.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, rect.width() * pxPerMm, 1e9),
                                                static_cast<int>(style.align) | Qt::TextWordWrap, text);
        // For an item 5 mm high and a line of 3.5 mm the padding is 1.5 mm, so wrapped text 10.5
        // mm high needs 12 mm. A line taller than the item gives no padding.
        const double padding = std::max(0.0, rect.height() - metrics.height() / pxPerMm);
        return box.height() / pxPerMm + padding;
    }

    PlacedBand build(const Band& band, BandKind kind, const EvalContext& ctx) const
    {
        // The top stays 0 until append() or endPage() sets it.
        PlacedBand placed{kind, 0, band.height, {}};
        placed.items.reserve(band.items.size());
        double growth = 0;
        for (const Item& item : band.items) {
            PlacedItem out{item.kind, item.rect, {}, item.style, item.image};
            if (item.kind == Item::Kind::Text && (item.style.stretch || !m_countOnly)) {
                out.text = detail::evaluate(item.text, ctx);
                if (item.style.stretch) {
                    const double needed = stretchedHeightMm(out.text, item.style, item.rect);
                    if (needed > item.rect.height()) {
                        // The band grows by the largest need, not by the sum: items short of 3 and
                        // 7 mm turn a 5 mm band into one of 12 mm. The other items keep their
                        // place and size.
                        growth = std::max(growth, needed - item.rect.height());
                        out.rect.setHeight(needed);
                    }
                }
            }
            placed.items.push_back(std::move(out));
        }
        placed.height += growth;
        return placed;
    }

    // Places the band below the last one, on a new page when it and `keepWithNext` mm of
    // what follows do not fit above the page footer; a band alone on a page always stays.
    void place(const Band& band, BandKind kind, const EvalContext& ctx, double keepWithNext = 0)
    {
        if (band.isEmpty()) return;
        PlacedBand placed = build(band, kind, ctx);
        // With the bottom at 272, a 5 mm band at 262 that must keep 6 mm with it would reach 273,
        // so it moves to a new page. The 1e-9 stops rounding in the added heights from pushing out
        // a band that fits exactly.
        if (!m_pageFresh && m_y + placed.height + keepWithNext > m_bottom + 1e-9) {
            endPage();
            startPage();
            // The context was made before the break and still has the old page number. The band is
            // built again so that a page number in it shows the page it lands on.
            EvalContext moved = ctx;
            moved.page = static_cast<int>(m_result.pages.size());
            placed = build(band, kind, moved);
        }
        append(std::move(placed));
    }

    void append(PlacedBand placed)
    {
        placed.top = m_y;
        m_y += placed.height;
        m_result.pages.back().bands.push_back(std::move(placed));
        m_pageFresh = false;
    }

    void startPage()
    {
        // The page is added before any context is made, because context() takes the page number
        // from the size of this list.
        m_result.pages.emplace_back();
        m_y = 0;
        m_pageFresh = true;
        const EvalContext pageCtx = context(nullptr, -1, &m_reportTotals);
        if (m_result.pages.size() == 1) placeFixed(m_report.title, BandKind::Title, pageCtx);
        placeFixed(m_report.pageHeader, BandKind::PageHeader, pageCtx);
        if (m_body) placeFixed(m_body->columnHeader, BandKind::ColumnHeader, context(m_bodyRows, m_bodyRow, m_bodyTotals));
        // append() has cleared the flag for the headers. Set again, it lets a band too tall for
        // the space below them stay here, instead of leaving behind a page with headers alone.
        m_pageFresh = true;
    }

    // Makes no check for space: it runs inside startPage(), and a break from here would start yet
    // another page.
    void placeFixed(const Band& band, BandKind kind, const EvalContext& ctx)
    {
        if (!band.isEmpty()) append(build(band, kind, ctx));
    }

    void endPage()
    {
        if (m_report.pageFooter.isEmpty()) return;
        PlacedBand footer = build(m_report.pageFooter, BandKind::PageFooter, context(nullptr, -1, &m_reportTotals));
        // The footer bypasses append() because it sits at a fixed place, however far down the
        // bands have come.
        footer.top = m_bottom;
        m_result.pages.back().bands.push_back(std::move(footer));
    }

    static double height(const Band& band) { return band.isEmpty() ? 0 : band.height; }

    void layoutSection(const Section& section)
    {
        const SectionRows rows(section.rows.get());
        const int n = rows.rowCount();
        const int levels = static_cast<int>(section.groups.size());
        Totals sectionTotals;
        std::vector<Totals> groupTotals(static_cast<std::size_t>(levels));

        // What must follow a header on the same page: the headers below it and one row.
        std::vector<double> keep(static_cast<std::size_t>(levels) + 1, height(section.detail));
        // Worked from the innermost level outwards. Group headers of 6 and 5 mm over a 4 mm detail
        // give keep = {15, 9, 4}, so the outer header is placed with keep[1] = 9 mm to follow it.
        // These are the declared heights, before any stretching.
        for (int level = levels - 1; level >= 0; --level)
            keep[level] = keep[level + 1] + height(section.groups[level].header);
        const double afterColumnHeader = n > 0 ? keep[0] : height(section.footer);

        place(section.header, BandKind::SectionHeader, context(&rows, 0, &sectionTotals),
              height(section.columnHeader) + afterColumnHeader);
        place(section.columnHeader, BandKind::ColumnHeader, context(&rows, 0, &sectionTotals), afterColumnHeader);
        // Set only after the column header is placed. Were it set earlier, a page break at that
        // point would print the column header twice, once from startPage() and once from place().
        m_body = &section;
        m_bodyRows = &rows;
        m_bodyTotals = &sectionTotals;
        m_bodyRow = 0;

        const auto groupValue = [&](int level, int row) -> const qv::fb::Value& {
            return rows.value(row, section.groups[level].field);
        };
        // Closes from the innermost group outwards, with the last row of the ended run as the
        // current one, so that a footer still shows the values of its own group.
        const auto closeGroups = [&](int fromLevel, int lastRow) {
            for (int level = levels - 1; level >= fromLevel; --level)
                place(section.groups[level].footer, BandKind::GroupFooter, context(&rows, lastRow, &groupTotals[level]));
        };

        for (int row = 0; row < n; ++row) {
            m_bodyRow = row;
            // The outermost level that changed; the levels inside it are closed and opened again
            // even if their own value is the same. The first row opens all levels from 0, and
            // `levels` itself means that nothing changed.
            int changed = 0;
            if (row > 0) {
                changed = levels;
                for (int level = 0; level < levels; ++level) {
                    if (!(groupValue(level, row) == groupValue(level, row - 1))) {
                        changed = level;
                        break;
                    }
                }
                closeGroups(changed, row - 1);
            }
            for (int level = changed; level < levels; ++level) {
                // Reset only after closeGroups() has printed the old sums, and before the new row
                // is added.
                groupTotals[level].reset();
                place(section.groups[level].header, BandKind::GroupHeader, context(&rows, row, &groupTotals[level]),
                      keep[level + 1]);
            }
            // Added before the detail band is placed, so a sum shown in that band already includes
            // its own row.
            for (Totals& totals : groupTotals) m_sums.add(rows, row, totals);
            m_sums.add(rows, row, sectionTotals);
            m_sums.add(rows, row, m_reportTotals);
            place(section.detail, BandKind::Detail, context(&rows, row, &sectionTotals));
            m_progress.row();
        }
        if (n > 0) closeGroups(0, n - 1);
        // Without rows this is -1, the same as for bands outside a section.
        m_bodyRow = n - 1;
        place(section.footer, BandKind::SectionFooter, context(&rows, n - 1, &sectionTotals));
        // The pointers lead to locals of this call. Clearing them also keeps this column header
        // off pages started later by the summary or the next section. The section footer is placed
        // before, so a page it starts still gets the column header.
        m_body = nullptr;
        m_bodyRows = nullptr;
        m_bodyTotals = nullptr;
    }

    const Report& m_report;
    const detail::SumFields m_sums;
    const bool m_countOnly;
    const int m_totalPages;
    const QDateTime m_printTime;
    Progress& m_progress;
    QImage m_metricsDevice;
    double m_bottom = 0;  // where the page footer starts

    PreparedReport m_result;
    // Where the next band goes, in mm from the top of the content area.
    double m_y = 0;
    bool m_pageFresh = true;  // nothing but the page's own headers placed yet
    Totals m_reportTotals;

    // The section whose rows are being laid out: its column header repeats on new pages.
    const Section* m_body = nullptr;
    const SectionRows* m_bodyRows = nullptr;
    const Totals* m_bodyTotals = nullptr;
    int m_bodyRow = -1;
};

const char* kindName(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return "title";
    case BandKind::PageHeader: return "pageHeader";
    case BandKind::SectionHeader: return "sectionHeader";
    case BandKind::ColumnHeader: return "columnHeader";
    case BandKind::GroupHeader: return "groupHeader";
    case BandKind::Detail: return "detail";
    case BandKind::GroupFooter: return "groupFooter";
    case BandKind::SectionFooter: return "sectionFooter";
    case BandKind::Summary: return "summary";
    case BandKind::PageFooter: return "pageFooter";
    }
    return "";
}

}  // namespace

PreparedReport Report::prepare(const LayoutProgress& tell) const
{
    // Read once for both passes, so that they work with the same moment.
    const QDateTime when = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
    Progress progress(*this, tell);
    const int pages = Layouter(*this, std::nullopt, when, progress).run().pageCount();
    return Layouter(*this, pages, when, progress).run();
}

// One line per band under a line for its page: top, height, kind, then the texts joined by " | ".
// Lines and null images leave no trace.
QString toText(const PreparedReport& report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        out += QStringLiteral("page %1/%2\n").arg(p + 1).arg(report.pageCount());
        for (const PlacedBand& band : report.pages[p].bands) {
            QStringList texts;
            for (const PlacedItem& item : band.items) {
                // Line breaks are written as a visible \n to keep a band on one line; the text is
                // copied first because replace() changes it in place.
                if (item.kind == Item::Kind::Text) texts << QString(item.text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
                else if (item.kind == Item::Kind::Image && !item.image.isNull()) texts << QStringLiteral("[imagem]");
            }
            // The width of 13 fits the longest kind names, such as "sectionHeader", so that the
            // texts line up.
            QString line = QString::asprintf("%6.1f %5.1f %-13s ", band.top, band.height, kindName(band.kind))
                           + texts.join(QStringLiteral(" | "));
            while (line.endsWith(QLatin1Char(' '))) line.chop(1);
            out += line + QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace qv::report
