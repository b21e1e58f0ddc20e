/*
 * Creates the tables shared by all modules and offers the seeding that adds missing rows to a
 * table. Build makes the columns first and then seeds GEN_SITUACAO through semearSemFalha, which
 * wraps semear.
 */
#include "schema/un_ZTKBuildDataBase.h"

#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "schema/un_sessao_schema.h"

void TZTK_BuildDataBase::Build()
{
    const TTravaSchema trava(FCtx);
    const TLoteEmUso lote(FCtx);

    conn().addTable(QStringLiteral("SYS_EXEC_SCRIPT"));
    conn().addField(QStringLiteral("SYS_EXEC_SCRIPT"), QStringLiteral("DE_GUID"), ftString, 100, true);
    conn().addField(QStringLiteral("SYS_EXEC_SCRIPT"), QStringLiteral("HE_EXEC"), ftDateTime, 0, true);

    conn().addTable(QStringLiteral("GEN_SITUACAO"));
    conn().addField(QStringLiteral("GEN_SITUACAO"), QStringLiteral("NM_SITUACAO"), ftString, 50, true);

    const auto situacao = [](int id, const char* nome) {
        return TLinha{{QStringLiteral("ID"), id}, {QStringLiteral("NM_SITUACAO"), nome}};
    };
    semearSemFalha(QStringLiteral("GEN_SITUACAO"),
                   {situacao(1, "ATIVO"), situacao(2, "EXCLUIDO"), situacao(3, "CANCELADO"), situacao(4, "FECHADO"),
                    situacao(5, "BLOQUEADO"), situacao(6, "LIBERADO")});
}

void TZTK_BuildDataBase::semear(const QString& tabela, const std::vector<TLinha>& linhas)
{
    const std::unique_ptr<qv::fb::DataSet> dataSet = conn().getDataSet(tabela);
    for (const TLinha& linha : linhas) {
        // The first pair is the search key, so ID must lead each row; the empty test keeps front()
        // off an empty vector.
        if (linha.empty() || dataSet->locate(linha.front().first, linha.front().second)) continue;
        dataSet->append();
        for (const auto& [campo, valor] : linha) dataSet->setFieldValue(campo, valor);
        try {
            dataSet->post();
        } catch (const qv::fb::Error& e) {
            // Leaves the pending append before the error is judged, so that after a duplicate the
            // loop can append the next row.
            dataSet->cancel();
            if (!e.isUniqueViolation()) throw;
        }
    }
}

void TZTK_BuildDataBase::semearSemFalha(const QString& tabela, const std::vector<TLinha>& linhas)
{
    // A failure at the third row leaves the fourth and later ones untried in this run.
    try {
        semear(tabela, linhas);
    } catch (...) {
        // These rows are seeded again at the next start.
    }
}
