#include "backoffice/fm_cad_voran_movto.h"

#include "backoffice/fm_pagamento.h"
#include "core/un_funcoes.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_MovtoManual.h"
#include "services/voran_price.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

TCampoTela campo(const char* coluna, const char* rotulo, TTipoEditor editor = TTipoEditor::Texto, bool leitura = false)
{
    TCampoTela c;
    c.coluna = QLatin1String(coluna);
    c.rotulo = QString::fromUtf8(rotulo);
    c.objeto = QStringLiteral("edt") + c.coluna;
    c.editor = editor;
    c.somenteLeitura = leitura;
    return c;
}

TCampoTela lista(const char* coluna, const char* rotulo, const char* sql, const char* chave, const char* exibicao,
                 bool leitura = false)
{
    TCampoTela c = campo(coluna, rotulo, TTipoEditor::Lista, leitura);
    c.objeto = QStringLiteral("cbx") + c.coluna;
    c.sqlLista = QLatin1String(sql);
    c.chaveLista = QLatin1String(chave);
    c.exibicaoLista = QLatin1String(exibicao);
    return c;
}

const TDescricaoCadastro& descricaoMovto()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de movimentação de acesso");
        d.nomeTabela = QStringLiteral("VORAN_MOVTO");
        d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_MOVTO WHERE HANDLE25 = :COD ");
        d.segNomeTela = qv::voran::kTelaMovto;
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORAN_MOVTO_"));
        d.campos = {
            campo("DE_PLACA", "Placa", TTipoEditor::Maiusculo),
            campo("DH_ENTRADA", "Data e hora entrada", TTipoEditor::DataHora),
            lista("FK_CATEGORIA", "Tabela de preço",
                  "select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO where FL_STATUS = 0 order by DE_TABELAPRECO",
                  "HANDLE25", "DE_TABELAPRECO"),
            campo("VL_CP", "Val. conv.", TTipoEditor::Numero, true),
            campo("NM_CLIENTE", "Cliente"),
            campo("DH_SAIDA", "Data e hora saída", TTipoEditor::DataHora),
            lista("FK_TABPRECOHORARIO", "Faixa de Horário",
                  "select HANDLE25, DE_TABPRECOHORARIO from VORAN_TABPRECOHORARIO", "HANDLE25", "DE_TABPRECOHORARIO",
                  true),
            lista("GEN_MARCA_MODELO_ID", "Modelo",
                  "select mm.ID, mm.NM_MODELO from GEN_MARCA_MODELO mm join GEN_MARCA m on m.ID = mm.GEN_MARCA_ID "
                  "order by mm.NM_MODELO",
                  "ID", "NM_MODELO"),
            campo("NU_CPF_CNPJ", "CPF/CNPJ"),
            lista("GEN_COR_ID", "Cor", "select ID, NM_COR from GEN_COR where GEN_SITUACAO_ID = 1 order by NM_COR", "ID",
                  "NM_COR"),
            campo("NU_SMARTCARD", "Núm Cartão/Ticket"),
            lista("FK_SITUACAO", "Situação", "select HANDLE25, DE_SITUACAO from SITUACAO where FL_STATUS = 0",
                  "HANDLE25", "DE_SITUACAO", true),
            campo("VL_CCP", "Val. CCP", TTipoEditor::Numero),
            campo("VL_AVULSO", "Val. avulso", TTipoEditor::Numero),
            campo("VL_TOTAL", "Val. total", TTipoEditor::Numero, true),
            campo("TX_OBSERVACAO", "Observação", TTipoEditor::Memo),
        };
        return d;
    }();
    return d;
}

// A new movement: open, of the operating company, by the logged user.
class TRegistroMovto : public TRegistroCadastro {
public:
    explicit TRegistroMovto(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoMovto()) {}

protected:
    void novoRegistro() override
    {
        definirValor(QStringLiteral("ID"), novoID(QStringLiteral("GEN_VORAN_MOVTO_ID")));
        definirValor(QStringLiteral("FK_EMPRESA"), qv::voran::kEmpresaPadrao);
        definirValor(QStringLiteral("FL_STATUS"), 0);
        definirValor(QStringLiteral("FL_INTEGRACAO"), 1);
        definirValor(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoAberto);
        const QString usuario = ambiente().idUsuarioLogado ? ambiente().idUsuarioLogado() : QString();
        if (const auto id = usuario.toLongLong(); id > 0) {
            definirValor(QStringLiteral("SEG_USUARIO_ID_ENTRADA"), id);
            definirValor(QStringLiteral("SEG_USUARIO_ID_SAIDA"), id);
        }
    }
};

}  // namespace

Tfrm_cad_voran_movto::Tfrm_cad_voran_movto(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                           TDependenciasMovto dependencias, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroMovto>(ambiente), parent),
      FDep(std::move(dependencias)), lblPermanencia(new QLabel(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_voran_movto"));
    lblPermanencia->setObjectName(QStringLiteral("lblPermanencia"));
    layoutCampos->insertRow(6, QStringLiteral("Permanência"), lblPermanencia);
    btnBaixar = adicionarBotaoTop(QStringLiteral("btnBaixar"), QStringLiteral("Baixar"));
    connect(btnBaixar, &QPushButton::clicked, this, [this] { baixar(); });
    resize(620, 640);
    depoisMudarRegistro();
}

QString Tfrm_cad_voran_movto::textoPermanencia() const { return lblPermanencia->text(); }

void Tfrm_cad_voran_movto::depoisMudarRegistro()
{
    Tfrm_CadastroSimples::depoisMudarRegistro();
    if (!btnBaixar) return;  // still being built
    TRegistroCadastro& r = registro();
    const qv::fb::Value entrada = r.valor(QStringLiteral("DH_ENTRADA"));
    const qv::fb::Value saida = r.valor(QStringLiteral("DH_SAIDA"));
    QString texto;
    if (r.temRegistro() && !entrada.isNull() && !saida.isNull() && saida.asDateTime() >= entrada.asDateTime())
        texto = qv::stayText(qv::stayBetween(entrada.asDateTime(), saida.asDateTime()));
    lblPermanencia->setText(texto);
    btnBaixar->setEnabled(r.temRegistro() && !r.emEdicao()
                          && r.valor(QStringLiteral("FK_SITUACAO")).asString().trimmed() == qv::voran::kSituacaoAberto);
}

bool Tfrm_cad_voran_movto::baixar()
{
    TRegistroCadastro& r = registro();
    if (!r.temRegistro() || r.emEdicao()) return false;
    const QString handle25 = r.chave();
    const qv::fb::Value saida = r.valor(QStringLiteral("DH_SAIDA"));
    try {
        const auto preparo = FDep.manual.preparar(handle25, saida.isNull() ? QDateTime() : saida.asDateTime());
        if (!preparo.preparada) {
            TFuncoes::msgAvisoOK(preparo.mensagem);
            return false;
        }
        qv::PaymentGrid pagamentos(preparo.preparada->aReceber());
        if (!pagamentos.due().isZero()) {
            const auto formas = FDep.formasPagamento ? FDep.formasPagamento() : std::vector<qv::PaymentMethod>{};
            const bool confirmado = FDep.pagamento ? FDep.pagamento(formas, pagamentos)
                                                   : pedirPagamento(formas, pagamentos, this);
            if (!confirmado) return false;
        }
        const auto feita = FDep.manual.baixar(*preparo.preparada, pagamentos);
        if (feita.situacao != qv::terminal::TSituacaoBaixa::Baixada) {
            TFuncoes::msgAvisoOK(feita.situacao == qv::terminal::TSituacaoBaixa::MovtoNaoLocalizado
                                     ? qv::voran::kMsgMovtoNaoAberto
                                     : feita.mensagem());
            GetSQL(handle25);
            return false;
        }
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(QString::fromUtf8(e.what()));
        return false;
    }
    GetSQL(handle25);
    return true;
}

namespace fm_cad_voran_movto {

bool execute(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias)
{
    Tfrm_cad_voran_movto form(ambiente, tfEdicaoNormal, std::move(dependencias));
    return form.execute();
}

bool Alterar(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCod)
{
    Tfrm_cad_voran_movto form(ambiente, tfEdicaoSimples, std::move(dependencias));
    return form._Alterar(prCod);
}

}  // namespace fm_cad_voran_movto
