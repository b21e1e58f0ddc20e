#include "report_fixtures.h"

namespace qv::report::test {

std::shared_ptr<MemoryRows> memoryRows(const QStringList& fields, std::vector<qv::fb::Row> rows)
{
    auto out = std::make_shared<MemoryRows>(fields);
    for (auto& row : rows) out->append(std::move(row));
    return out;
}

std::vector<qv::fb::Row> groupRows(const char* group, int count, int firstN, const char* sub)
{
    std::vector<qv::fb::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({group, sub, firstN + i, qv::Currency::fromCents(10)});
    return rows;
}

Report pagedReport(std::vector<qv::fb::Row> rows, double detailHeight, const QStringList& groupFields)
{
    Report r;
    r.page.size = QPageSize::A6;
    r.title.height = 10;
    r.title.text({0, 0, 85, 10}, "T");
    r.pageFooter.height = 8;
    r.pageFooter.text({0, 0, 85, 8}, "P:" + pageNumber() + "/" + totalPages());
    r.summary.height = 6;
    r.summary.text({0, 0, 85, 6}, "Z:" + sum("VALOR", "%2.2f"));

    Section& s = r.addSection(memoryRows({"GRUPO", "SUB", "N", "VALOR"}, std::move(rows)));
    s.columnHeader.height = 6;
    s.columnHeader.text({0, 0, 85, 6}, "C");
    for (const QString& name : groupFields) {
        Group& g = s.addGroup(name);
        g.header.height = 6;
        g.header.text({0, 0, 85, 6}, "G:" + field(name));
        g.footer.height = 6;
        g.footer.text({0, 0, 85, 6}, "F:" + sum("VALOR", "%2.2f") + "/" + count());
    }
    s.detail.height = detailHeight;
    s.detail.text({0, 0, 85, detailHeight}, "D:" + field("N"));
    s.footer.height = 6;
    s.footer.text({0, 0, 85, 6}, "S:" + sum("VALOR", "%2.2f") + "/" + count());
    return r;
}

QString bandTexts(const PreparedReport& report)
{
    QStringList pages;
    for (const PreparedPage& page : report.pages) {
        QStringList bands;
        for (const PlacedBand& band : page.bands) {
            QStringList texts;
            for (const PlacedItem& item : band.items) texts << item.text;
            bands << texts.join(QLatin1Char(','));
        }
        pages << bands.join(QLatin1Char('|'));
    }
    return pages.join(QLatin1Char('\n'));
}

}  // namespace qv::report::test
