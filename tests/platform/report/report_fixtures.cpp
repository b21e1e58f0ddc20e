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

Report smallReport()
{
    Report r;
    r.page.size = QPageSize::A6;
    r.setPrintTime(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    r.setVariable("nm_sistema", "Quadrivo(V-1.3.8.5)");
    r.setVariable("de_empresa", "Estacionamento Central");

    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    r.title.height = 12;
    r.title.image({0, 0, 20, 10}, logo);
    r.title.text({22, 0, 63, 6}, "Relatório de teste", {.pointSize = 10, .bold = true});
    r.title.text({22, 6, 63, 4}, "Emissão: " + printTime());
    r.pageHeader.height = 5;
    r.pageHeader.text({0, 0, 85, 5}, var("DE_EMPRESA"));
    r.pageFooter.height = 5;
    r.pageFooter.line({0, 0, 85, 0});
    r.pageFooter.text({0, 1, 50, 4}, var("nm_sistema"));
    r.pageFooter.text({50, 1, 35, 4}, pageNumber() + " de " + totalPages(), {.align = Qt::AlignRight});

    Section& billing = r.addSection(memoryRows(
        {"TIPO", "NM_PRODUTO", "VL_TOTAL"},
        {{"AVULSO", "Estacionamento rotativo com um nome de produto bem comprido", *qv::Currency::parse("1234.5")},
         {"AVULSO", "Pernoite", *qv::Currency::parse("30")},
         {"POS", "Convênio", *qv::Currency::parse("7.25")}}));
    billing.header.height = 6;
    billing.header.text({0, 0, 85, 6}, "Fechamento do faturamento", {.bold = true});
    billing.columnHeader.height = 5;
    billing.columnHeader.text({0, 0, 55, 5}, "Descrição");
    billing.columnHeader.text({55, 0, 30, 5}, "Valor", {.align = Qt::AlignRight});
    Group& tipo = billing.addGroup("TIPO");
    tipo.header.height = 5;
    tipo.header.text({0, 0, 85, 5}, "Tipo: " + field("tipo"));
    tipo.footer.height = 5;
    tipo.footer.text({0, 0, 85, 5}, "Sub-Total : " + sum("VL_TOTAL", "%2.2m"), {.align = Qt::AlignRight});
    billing.detail.height = 5;
    billing.detail.text({0, 0, 55, 5}, field("NM_PRODUTO"), {.stretch = true});
    billing.detail.text({55, 0, 30, 5}, field("VL_TOTAL", "%2.2m"), {.align = Qt::AlignRight});
    billing.footer.height = 5;
    billing.footer.text({0, 0, 85, 5}, "Total: " + sum("VL_TOTAL", "#,##0.00") + " em " + count() + " itens");

    const QString longNote =
        QStringLiteral("Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.");
    std::vector<qv::fb::Row> notes;
    for (int i = 0; i < 9; ++i) notes.push_back({QDateTime(QDate(2026, 12, 17), QTime(8 + i, 0)), longNote});
    Section& notesSection = r.addSection(memoryRows({"DH_OBSERVACAO", "TX_OBSERVACAO"}, notes));
    notesSection.header.height = 6;
    notesSection.header.text({0, 0, 85, 6}, "Anotações", {.bold = true});
    notesSection.detail.height = 5;
    notesSection.detail.text({0, 0, 26, 5}, field("DH_OBSERVACAO", "dd/mm/yyyy hh:nn"));
    notesSection.detail.text({27, 0, 58, 5}, field("TX_OBSERVACAO"), {.stretch = true});

    r.summary.height = 6;
    r.summary.text({0, 1, 85, 5}, "Total geral: " + sum("VL_TOTAL", "%2.2m"), {.bold = true});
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
