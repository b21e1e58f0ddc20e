/*
 * Shows and edits one parking movement: a table of field descriptions drives the generic
 * registration form, a record class fills in new rows and keeps their total, and the window adds
 * the stay, settlement, conversion and reprint. Changes of the row or its edit state arrive at
 * depoisMudarRegistro, which brings the price bands, stay, make, picture and enabled actions back
 * in line with the row. Settlement and conversion go through the injected TMovtoManual by the
 * row's key, not through the form's own record, so the row is loaded again afterwards. The free
 * functions at the end build a window for one call and return its answer.
 */
#include "backoffice/parking/fm_cad_voran_movto.h"

#include "backoffice/cash/fm_baixa_lancamento.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/erro.h"
#include "platform/fb/error.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_MovtoManual.h"
#include "services/un_ReciboMovto.h"
#include "services/un_TravaCaixa.h"
#include "services/voran_price.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

using qv::fb::Value;

// These names must equal the ones campo() and lista() build from prefix and column, because the
// window finds its editors by them. Renaming a column in the description without changing them
// here leaves the lookups empty-handed.
const QString kEdtEntrada = QStringLiteral("edtDH_ENTRADA");
const QString kEdtSaida = QStringLiteral("edtDH_SAIDA");
const QString kCbxTabela = QStringLiteral("cbxFK_CATEGORIA");
const QString kCbxFaixa = QStringLiteral("cbxFK_TABPRECOHORARIO");
const QString kCbxModelo = QStringLiteral("cbxGEN_MARCA_MODELO_ID");
const QString kMsgConverter = QStringLiteral("Deseja realmente alterar está movimentação para mensalista?");

// The object name is derived from the column, so DH_ENTRADA gives edtDH_ENTRADA. Labels are read
// as UTF-8 because they carry accents; column names are plain ASCII.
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
    // Replaces the "edt" name that campo() has just set, so this must come after that call:
    // FK_CATEGORIA ends up as cbxFK_CATEGORIA.
    c.objeto = QStringLiteral("cbx") + c.coluna;
    c.sqlLista = QLatin1String(sql);
    c.chaveLista = QLatin1String(chave);
    c.exibicaoLista = QLatin1String(exibicao);
    return c;
}

// Built on the first call and then shared by reference with every record of this kind, so it must
// stay constant after that.
const TDescricaoCadastro& descricaoMovto()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de movimentação de acesso");
        d.nomeTabela = QStringLiteral("VORAN_MOVTO");
        // The key is HANDLE25, the same value that chave() later hands to the settlement, the
        // conversion and the receipt.
        d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_MOVTO WHERE HANDLE25 = :COD ");
        d.segNomeTela = qv::voran::kTelaMovto;
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORAN_MOVTO_"));
        // Lists that ask for FL_STATUS = 0 also admit the key in :ATUAL, so a row can go on
        // showing an entry whose status has changed since. The band list depends on :FK_CATEGORIA,
        // which reabrirFaixas supplies under exactly that name. The constructor places two more
        // rows by number, so adding or moving fields here shifts where those land.
        d.campos = {
            campo("DE_PLACA", "Placa", TTipoEditor::Maiusculo),
            campo("DH_ENTRADA", "Data e hora entrada", TTipoEditor::DataHora),
            lista("FK_CATEGORIA", "Tabela de preço",
                  "select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO where (FL_STATUS = 0 or HANDLE25 = :ATUAL) "
                  "order by DE_TABELAPRECO",
                  "HANDLE25", "DE_TABELAPRECO"),
            campo("VL_CP", "Val. conv.", TTipoEditor::Numero, true),
            campo("NM_CLIENTE", "Cliente"),
            campo("DH_SAIDA", "Data e hora saída", TTipoEditor::DataHora),
            // The bands of the row's price table (reopened for it).
            lista("FK_TABPRECOHORARIO", "Faixa de Horário",
                  "select HANDLE25, DE_TABPRECOHORARIO from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :FK_CATEGORIA "
                  "order by HR_INICIO",
                  "HANDLE25", "DE_TABPRECOHORARIO", true),
            lista("GEN_MARCA_MODELO_ID", "Modelo",
                  "select mm.ID, mm.NM_MODELO, m.NM_MARCA from GEN_MARCA_MODELO mm join GEN_MARCA m on m.ID = mm.GEN_MARCA_ID "
                  "order by mm.NM_MODELO",
                  "ID", "NM_MODELO"),
            campo("NU_CPF_CNPJ", "CPF/CNPJ"),
            lista("GEN_COR_ID", "Cor", "select ID, NM_COR from GEN_COR where (FL_STATUS = 0 or ID = :ATUAL) order by NM_COR", "ID",
                  "NM_COR"),
            campo("NU_SMARTCARD", "Núm Cartão/Ticket"),
            lista("FK_SITUACAO", "Situação", "select HANDLE25, DE_SITUACAO from SITUACAO where (FL_STATUS = 0 or HANDLE25 = :ATUAL)",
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

// A null amount becomes a default Currency, so rows whose amounts were never filled in can still
// be summed and compared.
qv::Currency dinheiro(const Value& v) { return v.isNull() ? qv::Currency() : v.asCurrency(); }

// A new movement: open, of the operating company, by the logged user, in the given operator
// register or the user's open one. Its total follows its three amounts.
class TRegistroMovto : public TRegistroCadastro {
public:
    explicit TRegistroMovto(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoMovto()) {}

    // Has to be called before the new row is started, because novoRegistro reads the code at that
    // moment. Blank text counts as no register given.
    void setCodCaixa(const QString& codCaixa) { FCodCaixa = codCaixa.trimmed(); }

    // When the agreement, CCP and loose amounts no longer add up to the total: the row into
    // edit, total := their sum, paid := agreement + loose. False when the edit was refused.
    bool recalcularTotal()
    {
        const qv::Currency cp = dinheiro(valor(QStringLiteral("VL_CP")));
        const qv::Currency avulso = dinheiro(valor(QStringLiteral("VL_AVULSO")));
        const qv::Currency soma = cp + dinheiro(valor(QStringLiteral("VL_CCP"))) + avulso;
        // Compared before any edit is opened, so a row that already adds up is not put into edit
        // for nothing. Having no row also counts as success, as there is nothing to correct.
        if (!temRegistro() || soma == dinheiro(valor(QStringLiteral("VL_TOTAL")))) return true;
        // A row already in edit is used as it is; otherwise the edit must be granted before either
        // amount is written, so a refusal leaves both unchanged.
        if (!emEdicao() && !alterar()) return false;
        definirValor(QStringLiteral("VL_TOTAL"), soma);
        // The CCP amount enters the total but not the paid value: with VL_CP 5.00, VL_CCP 3.00 and
        // VL_AVULSO 2.00, VL_TOTAL becomes 10.00 and VL_PAGO 7.00.
        definirValor(QStringLiteral("VL_PAGO"), cp + avulso);
        return true;
    }

protected:
    void novoRegistro() override
    {
        // The ID comes from its own generator and is a different column from HANDLE25, by which
        // the row is loaded.
        definirValor(QStringLiteral("ID"), novoID(QStringLiteral("GEN_VORAN_MOVTO_ID")));
        definirValor(QStringLiteral("FK_EMPRESA"), qv::voran::kEmpresaPadrao);
        definirValor(QStringLiteral("FL_STATUS"), 0);
        definirValor(QStringLiteral("FL_INTEGRACAO"), 1);
        definirValor(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoAberto);
        const QString usuario = ambiente().idUsuarioLogado ? ambiente().idUsuarioLogado() : QString();
        // An empty or non-numeric user gives 0, which the tests below take as nobody logged in: no
        // register lookup and no user columns.
        const std::int64_t id = usuario.toLongLong();
        // A register given through setCodCaixa wins over the user's open one. The code found here
        // is kept, so later new rows of the same record reuse it without another lookup.
        if (FCodCaixa.isEmpty() && id > 0 && ambiente().financeiro)
            FCodCaixa = ambiente().financeiro->getCodCaixaOperador(id).trimmed();
        // Without a register the column stays null, and validarDados lets such a row through
        // unchecked.
        if (!FCodCaixa.isEmpty()) definirValor(QStringLiteral("FIN_CAIXAOPERADOR_ID"), FCodCaixa.toLongLong());
        if (id > 0) {
            // Both the entry and the exit user are filled at creation, with the same ID.
            definirValor(QStringLiteral("SEG_USUARIO_ID_ENTRADA"), id);
            definirValor(QStringLiteral("SEG_USUARIO_ID_SAIDA"), id);
        }
    }

    // The register was taken when the form opened and may have been closed since: its row
    // stays locked until the new movement commits.
    bool validarDados() override
    {
        // Only a new movement that names a register is checked; changes to an existing row pass,
        // whatever has become of its register.
        if (!inserindo() || valor(QStringLiteral("FIN_CAIXAOPERADOR_ID")).isNull()) return true;
        // The check runs in the record's own transaction, because a lock lasts only as long as the
        // transaction that took it. In another one it would not hold until this row commits. An
        // empty answer means the register accepts the movement.
        const QString recusa = qv::caixa::recusaDoCaixa(transacao(), valor(QStringLiteral("FIN_CAIXAOPERADOR_ID")));
        if (recusa.isEmpty()) return true;
        TFuncoes::msgAvisoOK(recusa);
        return false;
    }

private:
    QString FCodCaixa;
};

// Valid only because the constructor below gives the base form a TRegistroMovto. Passing another
// record class there would make this unchecked cast undefined behaviour.
TRegistroMovto& registroMovto(TRegistroCadastro& r) { return static_cast<TRegistroMovto&>(r); }

}  // namespace

// btnBaixar stays null until this body creates it, and depoisMudarRegistro takes that as the sign
// that the window's own widgets are not ready. The closing call therefore does the first full
// refresh, after every widget and connection exists.
Tfrm_cad_voran_movto::Tfrm_cad_voran_movto(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                           TDependenciasMovto dependencias, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroMovto>(ambiente), parent),
      FDep(std::move(dependencias)), lblPermanencia(new QLabel(pnlCampos)), lblMarca(new QLabel(pnlCampos)),
      imgEntrada(new QLabel(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_voran_movto"));
    lblPermanencia->setObjectName(QStringLiteral("lblPermanencia"));
    lblMarca->setObjectName(QStringLiteral("lblMarca"));
    imgEntrada->setObjectName(QStringLiteral("imgBL_IMAGE_01"));
    imgEntrada->setFixedSize(160, 120);
    imgEntrada->setAlignment(Qt::AlignCenter);
    imgEntrada->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #b0b0b0; background: #f4f4f4; }"));
    // Rows are placed by number, and the second position already counts the row inserted by the
    // first. Both depend on the order of the fields in descricaoMovto.
    layoutCampos->insertRow(6, QStringLiteral("Permanência"), lblPermanencia);
    layoutCampos->insertRow(8, QStringLiteral("Marca"), lblMarca);
    // The entry picture beside the note keeps the window within a 768-line screen.
    QWidget* observacao = FCampos.editor(QStringLiteral("edtTX_OBSERVACAO"));
    // Stays -1 when there is no note editor or the layout does not hold it; the picture then gets
    // a row of its own at the end.
    int linhaObservacao = -1;
    QFormLayout::ItemRole papel{};
    if (observacao) layoutCampos->getWidgetPosition(observacao, &linhaObservacao, &papel);
    if (linhaObservacao >= 0) {
        // The note must leave its cell first, since a form layout does not accept a second item in
        // an occupied one. Removing it from the layout does not delete it, and its label keeps its
        // place beside the new pair.
        layoutCampos->removeWidget(observacao);
        auto* linha = new QHBoxLayout;
        linha->addWidget(observacao, 1);
        linha->addWidget(imgEntrada, 0, Qt::AlignTop);
        layoutCampos->setLayout(linhaObservacao, QFormLayout::FieldRole, linha);
        imgEntrada->setToolTip(QStringLiteral("Imagem entrada"));
    } else {
        layoutCampos->addRow(QStringLiteral("Imagem entrada"), imgEntrada);
    }

    btnBaixar = adicionarBotaoTop(QStringLiteral("btnBaixar"), QStringLiteral("Baixar"));
    connect(btnBaixar, &QPushButton::clicked, this, [this] { baixar(); });
    mniConverterMensalista = adicionarMaisOpcao(QStringLiteral("mniConverterMensalista"),
                                                QStringLiteral("Converter para mensalista"),
                                                [this] { converterParaMensalista(); });
    mniReimprimirRecibo = adicionarMaisOpcao(QStringLiteral("mniReimprimirRecibo"), QStringLiteral("Reimprimir Recibo"),
                                             [this] { reimprimirRecibo(); });

    // activated fires only when the user picks an entry, so filling the combo from a loaded row
    // does not clear that row's band. The model combo uses currentIndexChanged instead, because
    // the make must follow loads as well.
    if (auto* tabela = qobject_cast<QComboBox*>(FCampos.editor(kCbxTabela)))
        connect(tabela, &QComboBox::activated, this, [this] { escolherTabela(); });
    if (auto* modelo = qobject_cast<QComboBox*>(FCampos.editor(kCbxModelo)))
        connect(modelo, &QComboBox::currentIndexChanged, this, [this] { atualizarMarcaEImagem(); });
    // editingFinished comes on Enter or on leaving the field, so the total is not worked out from
    // a half-typed amount. VL_CP needs no connection because its editor is read-only.
    for (const QString& valor : {QStringLiteral("edtVL_CCP"), QStringLiteral("edtVL_AVULSO")}) {
        if (auto* linha = qobject_cast<QLineEdit*>(FCampos.editor(valor)))
            connect(linha, &QLineEdit::editingFinished, this, [this] { recalcularTotal(); });
    }
    // The window watches these two for loss of focus in eventFilter, which works whatever widget
    // class the editor has.
    for (const QString& data : {kEdtEntrada, kEdtSaida})
        if (QWidget* editor = FCampos.editor(data)) editor->installEventFilter(this);

    resize(640, 640);
    depoisMudarRegistro();
}

QString Tfrm_cad_voran_movto::textoPermanencia() const { return lblPermanencia->text(); }

void Tfrm_cad_voran_movto::reabrirFaixas(const QString& codCategoria)
{
    // Remembers whose bands are listed, so that depoisMudarRegistro can skip the query while the
    // price table stays the same.
    FCategoriaFaixas = codCategoria;
    FCampos.reabrirLista(kCbxFaixa, {{QStringLiteral("FK_CATEGORIA"), codCategoria}});
}

void Tfrm_cad_voran_movto::depoisMudarRegistro()
{
    if (btnBaixar) {  // built: the bands follow the row's price table
        // Done before the base class handles the change, so that the list already holds the bands
        // of this row's table by then. With the old list, the row's band could be missing from it.
        const Value categoria = registro().valor(QStringLiteral("FK_CATEGORIA"));
        const QString cod = qv::textoCampo(categoria);
        if (cod != FCategoriaFaixas) reabrirFaixas(cod);
    }
    Tfrm_CadastroSimples::depoisMudarRegistro();
    if (!btnBaixar) return;  // still being built
    TRegistroCadastro& r = registro();
    atualizarPermanencia(false);
    atualizarMarcaEImagem();
    // A stored row, as opposed to none or to one still being inserted, which the database does not
    // know yet.
    const bool carregado = r.temRegistro() && !r.inserindo();
    // Settlement works on the stored row, so it is not offered during an edit. The situation is
    // trimmed because a fixed-width column may come back padded with spaces, which would break the
    // comparison.
    btnBaixar->setEnabled(carregado && !r.emEdicao()
                          && r.valor(QStringLiteral("FK_SITUACAO")).asString().trimmed() == qv::voran::kSituacaoAberto);
    mniConverterMensalista->setEnabled(carregado && !r.emEdicao() && r.valor(QStringLiteral("FAT_CONTRATO_ID")).isNull());
    // Stays available during an edit, since the receipt is read from the database by key and not
    // from the editors.
    mniReimprimirRecibo->setEnabled(carregado);
}

// With doEditor the dates come from what is typed in the fields, otherwise from the row. The label
// goes blank when there is no row, when either date is missing or when the exit precedes the
// entry; equal times still count as a stay.
void Tfrm_cad_voran_movto::atualizarPermanencia(bool doEditor)
{
    TRegistroCadastro& r = registro();
    const Value entrada = doEditor ? FCampos.valorDoEditor(kEdtEntrada) : r.valor(QStringLiteral("DH_ENTRADA"));
    const Value saida = doEditor ? FCampos.valorDoEditor(kEdtSaida) : r.valor(QStringLiteral("DH_SAIDA"));
    QString texto;
    if (r.temRegistro() && !entrada.isNull() && !saida.isNull() && saida.asDateTime() >= entrada.asDateTime()) {
        try {
            texto = qv::stayText(qv::stayBetween(entrada.asDateTime(), saida.asDateTime()));
        } catch (const qv::VoranPriceError&) {
            // A stay too long to tell shows no length.
        }
    }
    lblPermanencia->setText(texto);
}

void Tfrm_cad_voran_movto::atualizarMarcaEImagem()
{
    // The make is not a column of the movement: it comes from the model list, whose query joins
    // each model to its make.
    const qv::fb::DataSet* modelo = FCampos.lista(kCbxModelo);
    lblMarca->setText(modelo ? modelo->displayText(QStringLiteral("NM_MARCA")) : QString());
    const Value imagem = registro().valor(QStringLiteral("BL_IMAGE_01"));
    QPixmap foto;
    // The format is stated, so the bytes are read as JPEG and not probed. A null or unreadable
    // picture clears the label, otherwise the previous row's picture would remain. Proportions are
    // kept within 160 by 120, so 800 by 400 is shown as 160 by 80.
    if (!imagem.isNull() && foto.loadFromData(imagem.asBytes(), "JPEG"))
        imgEntrada->setPixmap(foto.scaled(imgEntrada->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgEntrada->clear();
}

bool Tfrm_cad_voran_movto::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut) {
        try {
            if (objeto == FCampos.editor(kEdtEntrada)) sairEntrada();
            else if (objeto == FCampos.editor(kEdtSaida)) sairSaida();
        } catch (const qv::fb::Error&) {
            // A date still being typed; saving tells what is wrong with it.
        }
    }
    // The event is passed on in either case, so the editor still does its own work on losing
    // focus. The result of sairSaida is not used here.
    return Tfrm_CadastroSimples::eventFilter(objeto, evento);
}

bool Tfrm_cad_voran_movto::sairEntrada()
{
    // While the row is in edit the typed dates may not have reached it yet, hence the editors.
    // Leaving the entry is never refused: if it now lies after the exit, the stay simply goes
    // blank.
    atualizarPermanencia(registro().emEdicao());
    return true;
}

bool Tfrm_cad_voran_movto::sairSaida()
{
    const bool doEditor = registro().emEdicao();
    const Value entrada = doEditor ? FCampos.valorDoEditor(kEdtEntrada) : registro().valor(QStringLiteral("DH_ENTRADA"));
    const Value saida = doEditor ? FCampos.valorDoEditor(kEdtSaida) : registro().valor(QStringLiteral("DH_SAIDA"));
    // Checked only when both dates are present, so an open movement without an exit passes. An
    // exit equal to the entry is accepted.
    if (!entrada.isNull() && !saida.isNull() && saida.asDateTime() < entrada.asDateTime()) {
        TFuncoes::msgAvisoOK(qv::voran::kMsgSaidaAntesEntrada);
        if (QWidget* editor = FCampos.editor(kEdtSaida)) editor->setFocus();
        return false;
    }
    atualizarPermanencia(doEditor);
    return true;
}

// The new key is taken from the combo because the row may still hold the former table. The chosen
// band belonged to that former table, so it is cleared when the row is in edit; outside an edit
// only the list changes.
void Tfrm_cad_voran_movto::escolherTabela()
{
    const Value escolhida = FCampos.chaveEscolhida(kCbxTabela);
    reabrirFaixas(qv::textoCampo(escolhida));
    if (registro().emEdicao()) registro().definirValor(QStringLiteral("FK_TABPRECOHORARIO"), Value());
}

void Tfrm_cad_voran_movto::recalcularTotal()
{
    // The record sums its own values, so the typed amounts must be transferred first; if that
    // fails, the total is left alone. Without an edit nothing happens, so merely leaving a field
    // never opens one.
    if (!registro().emEdicao() || !transferirCampos()) return;
    registroMovto(registro()).recalcularTotal();
    depoisMudarRegistro();
}

bool Tfrm_cad_voran_movto::execute()
{
    atualizarPermanencia(false);
    return Tfrm_CadastroSimples::execute();
}

bool Tfrm_cad_voran_movto::_Novo(const QString& prCodCaixa)
{
    // Set before NovoExibir starts the row, because novoRegistro reads the code while filling in
    // the defaults.
    registroMovto(registro()).setCodCaixa(prCodCaixa);
    return NovoExibir(true);
}

void Tfrm_cad_voran_movto::Pesquisar()
{
    GetSQL(fm_pesq_VORAN_MOVTO::pesquisar(ambiente()));
}

// Runs in four steps: prepare the settlement, collect the payments, record it, load the row again.
// A refusal, a cancelled payment or an exception ends it with false.
bool Tfrm_cad_voran_movto::baixar()
{
    TRegistroCadastro& r = registro();
    if (!r.temRegistro() || r.emEdicao()) return false;
    // Copied now, because loading the row again replaces the record it comes from.
    const QString handle25 = r.chave();
    const Value saida = r.valor(QStringLiteral("DH_SAIDA"));
    try {
        // A row without an exit sends a null date, so the time to charge up to is left to the
        // preparation.
        const auto preparo = FDep.manual.preparar(handle25, saida.isNull() ? QDateTime() : saida.asDateTime());
        if (!preparo.preparada) {
            TFuncoes::msgAvisoOK(preparo.mensagem);
            return false;
        }
        const qv::Currency aReceber = preparo.preparada->aReceber();
        qv::PaymentGrid pagamentos(aReceber);
        // With nothing to receive, the payment step is skipped and the grid goes on empty.
        if (!aReceber.isZero()) {
            auto formas = FDep.formasPagamento ? FDep.formasPagamento() : std::vector<qv::PaymentMethod>{};
            // A supplied payment function replaces the settlement window. Only one branch is
            // evaluated, so moving the methods into the window does not empty them for the other.
            const bool confirmado = FDep.pagamento ? FDep.pagamento(formas, pagamentos)
                                                   : fm_baixa_lancamento::baixarComFormas(ambiente(), std::move(formas),
                                                                                          pagamentos, aReceber, this);
            if (!confirmado) return false;
        }
        const auto feita = FDep.manual.baixar(*preparo.preparada, pagamentos);
        if (feita.situacao != qv::terminal::TSituacaoBaixa::Baixada) {
            TFuncoes::msgAvisoOK(feita.situacao == qv::terminal::TSituacaoBaixa::MovtoNaoLocalizado
                                     ? qv::voran::kMsgMovtoNaoAberto
                                     : feita.mensagem());
            // A refused settlement can mean that the movement has changed in the meantime, so the
            // current row is shown before giving up.
            GetSQL(handle25);
            return false;
        }
        // This is a notice and not a failure: the settlement was recorded, so the method goes on
        // to reload and return true.
        if (feita.gravadaAposQueda) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
        return false;
    }
    GetSQL(handle25);
    return true;
}

bool Tfrm_cad_voran_movto::converterParaMensalista()
{
    TRegistroCadastro& r = registro();
    // Repeats the conditions that enable the menu entry, because this method is public and can be
    // called without it.
    if (!r.temRegistro() || r.inserindo() || r.emEdicao() || !r.valor(QStringLiteral("FAT_CONTRATO_ID")).isNull())
        return false;
    // Zero is the yes answer; anything else stops before the contract search opens.
    if (TFuncoes::msgConfirmacaoSimNao(kMsgConverter) != 0) return false;
    const QString contrato = FDep.pesquisarContrato ? FDep.pesquisarContrato().trimmed() : QString();
    // Giving up the search and having no search function both end here, with nothing changed.
    if (contrato.isEmpty()) return false;
    const QString handle25 = r.chave();
    bool convertido = false;
    try {
        switch (FDep.manual.converterParaMensalista(handle25, contrato.toLongLong())) {
        case qv::voran::TResultadoConversao::Convertido:
            convertido = true;
            break;
        case qv::voran::TResultadoConversao::SemDireito:
            TFuncoes::msgAvisoOK(qv::voran::kMsgSemDireitoMovto);
            break;
        // Someone else attached a contract first. Nothing is said; the reload below brings in the
        // row as it now stands.
        case qv::voran::TResultadoConversao::JaTemContrato:
            break;
        }
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    // Also reached after a refusal or an exception, so the window shows what the database holds
    // whatever the outcome.
    GetSQL(handle25);
    return convertido;
}

void Tfrm_cad_voran_movto::reimprimirRecibo()
{
    TRegistroCadastro& r = registro();
    TAmbienteCadastro& a = ambiente();
    if (!r.temRegistro() || r.inserindo() || !a.parametros) return;
    if (!a.impressora) {
        TFuncoes::msgAvisoOK(QStringLiteral("Sem impressora ativa."));
        return;
    }
    std::optional<TReciboMovto> recibo;
    TEmpresaRecibo empresa;
    try {
        // Receipt and company are read in one try block, so if the company fails the receipt is
        // dropped too and none is printed with blank company data.
        recibo = lerReciboMovto(a.db, *a.parametros, r.chave());
        empresa = lerEmpresaRecibo(a.db, qv::voran::kEmpresaPadrao);
    } catch (const std::exception&) {
        recibo.reset();  // not read: nothing is printed
    }
    const TOpcoesCodBarras codBarras{a.parametros->getParamPrintCodBarrasSaida(), a.parametros->getParamTipoCodBar()};
    try {
        // Local to the try block, so it is destroyed during unwinding, before the error message in
        // the handler opens.
        const qv::ui::BusyCursor ocupado;  // a printer port may take seconds to answer
        // The default pause is wrapped in Pausa so that both branches of the conditional have the
        // same type.
        TImpressaoRecibos impressao(*a.impressora, FDep.pausaImpressao ? FDep.pausaImpressao
                                                                        : TImpressaoRecibos::Pausa(TImpressaoRecibos::pausaBloqueante));
        impressao.reimprimirReciboMovto(empresa, recibo, codBarras);
    } catch (const qv::escpos::ErroImpressora& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

namespace fm_cad_voran_movto {

bool execute(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias)
{
    // The window lives only for this call, but its dependencies hold a reference to the
    // TMovtoManual, which must outlive it. The same goes for Novo and Alterar.
    Tfrm_cad_voran_movto form(ambiente, tfEdicaoNormal, std::move(dependencias));
    return form.execute();
}

bool Novo(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCodCaixa)
{
    Tfrm_cad_voran_movto form(ambiente, tfEdicaoSimples, std::move(dependencias));
    return form._Novo(prCodCaixa);
}

bool Alterar(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCod)
{
    Tfrm_cad_voran_movto form(ambiente, tfEdicaoSimples, std::move(dependencias));
    return form._Alterar(prCod);
}

}  // namespace fm_cad_voran_movto
