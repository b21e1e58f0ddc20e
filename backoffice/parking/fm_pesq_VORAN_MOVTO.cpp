/*
 * Turns a plate and an entry day into the statement that lists parking stays, and runs it in the
 * framework's search window. The shared description holds the base select, the plate filter and
 * the grid columns. The window reads its two filters and passes them to consultaPesquisaMovto,
 * which adds the day condition itself.
 */
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"

#include "backoffice/framework/cadastro_lancadores.h"

#include <QLineEdit>

namespace {

constexpr int kTamanhoPlaca = 8;  // VORAN_MOVTO.DE_PLACA

const TDescricaoPesquisa& pesquisaMovto()
{
    // Built on the first call and then shared, so the reference handed to the window's base class
    // stays valid.
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de movimentação de acesso do estacionamento");
        p.segNomeTela = QStringLiteral("FRM_CAD_VORAN_MOVTO");
        p.funcaoPesquisar = QStringLiteral("FN_CAD_VORAN_MOVTO_PESQUISAR");
        // `where 0 = 0` holds for each row, so a filter can be appended as one more ` and ...`
        // fragment.
        p.sqlBase = QStringLiteral("select HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, VL_TOTAL from VORAN_MOVTO where 0 = 0");
        p.ordem = QStringLiteral(" order by DH_ENTRADA");
        p.campoChave = QStringLiteral("HANDLE25");
        TFiltroPesquisa placa;
        placa.rotulo = QStringLiteral("Placa");
        placa.objeto = QStringLiteral("edtPlaca");
        placa.fragmento = QStringLiteral(" and DE_PLACA = :DE_PLACA");
        placa.parametro = QStringLiteral("DE_PLACA");
        placa.maiusculo = true;
        p.filtros = {placa};
        p.colunas = {{QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}},
                     {QStringLiteral("DH_ENTRADA"), QStringLiteral("Entrada"), {}},
                     {QStringLiteral("DH_SAIDA"), QStringLiteral("Saída"), {}},
                     {QStringLiteral("VL_TOTAL"), QStringLiteral("Valor total"), {}}};
        return p;
    }();
    return p;
}

}  // namespace

TConsultaPesquisa consultaPesquisaMovto(const QString& placa, const std::optional<QDate>& dataAcesso)
{
    const TDescricaoPesquisa& d = pesquisaMovto();
    const bool comData = dataAcesso && dataAcesso->isValid();
    // Without a filter nothing is listed: a key no stay lacks finds that at once, where a
    // false constant would walk the whole entry index in the order asked.
    if (placa.trimmed().isEmpty() && !comData) return {d.sqlBase + QStringLiteral(" and HANDLE25 is null"), {}};
    TConsultaPesquisa consulta = montarConsulta(d, {placa});
    if (comData) {
        // The condition must stand before the ordering, so the insertion point is counted back
        // from the end by the length of `ordem`. This relies on montarConsulta ending the text
        // with exactly that string.
        consulta.sql.insert(consulta.sql.size() - d.ordem.size(),
                            QStringLiteral(" and DH_ENTRADA >= :DH_INICIO and DH_ENTRADA < :DH_FIM"));
        consulta.parametros.emplace_back(QStringLiteral("DH_INICIO"), QDateTime(*dataAcesso, QTime(0, 0)));
        // The end is exclusive: for the 10th, the range runs from the 10th at 00:00 up to, but not
        // including, the 11th at 00:00, so an entry at 23:59:59 still counts.
        consulta.parametros.emplace_back(QStringLiteral("DH_FIM"), QDateTime(dataAcesso->addDays(1), QTime(0, 0)));
    }
    return consulta;
}

Tfrm_pesq_VORAN_MOVTO::Tfrm_pesq_VORAN_MOVTO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaMovto(), parent),
      edtDataAcesso(adicionarFiltroData(QStringLiteral("Data do acesso"), QStringLiteral("edtDataAcesso")))
{
    setObjectName(QStringLiteral("frm_pesq_VORAN_MOVTO"));
    // No longer than the plate column, which refuses a longer parameter.
    if (auto* placa = qobject_cast<QLineEdit*>(FFiltros.front())) placa->setMaxLength(kTamanhoPlaca);
}

TConsultaPesquisa Tfrm_pesq_VORAN_MOVTO::getSQLPesquisa()
{
    // A first filter that is not a line edit reads as an empty plate.
    const auto* placa = qobject_cast<QLineEdit*>(FFiltros.front());
    return consultaPesquisaMovto(placa ? placa->text() : QString(), edtDataAcesso->data());
}

namespace fm_pesq_VORAN_MOVTO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_VORAN_MOVTO>(a); }
}
