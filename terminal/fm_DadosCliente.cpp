#include "terminal/fm_DadosCliente.h"

#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "services/un_ComandoTerminal.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// What the column holds is checked at "Confirmar", so that a pasted text is refused, not cut.
QLineEdit* campo(QWidget* pai, const char* nome)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QLatin1String(nome));
    return edit;
}

QComboBox* lista(QWidget* pai, const char* nome)
{
    auto* combo = new QComboBox(pai);
    combo->setObjectName(QLatin1String(nome));
    combo->setMinimumContentsLength(20);
    return combo;
}

// An empty first entry means "nothing chosen".
void carregar(QComboBox& combo, const std::vector<qv::terminal::TItemLista>& itens)
{
    combo.clear();
    combo.addItem(QString(), QString());
    for (const auto& item : itens) combo.addItem(item.texto, item.chave);
}

void selecionar(QComboBox& combo, const QString& chave)
{
    const int i = chave.trimmed().isEmpty() ? 0 : combo.findData(chave.trimmed());
    combo.setCurrentIndex(i < 0 ? 0 : i);
}

QString escolhida(const QComboBox& combo) { return combo.currentData().toString(); }

}  // namespace

Tfrm_DadosCliente::Tfrm_DadosCliente(TQVFSecSistema& segSistema, QString nomeSistema, TDBFuncoesFIB& db,
                                     QWidget* parent)
    : Tfrm_FormBase(segSistema, std::move(nomeSistema), parent),
      FConsulta(db),
      FColunas(db),
      pgcDados(new QTabWidget(this)),
      cxEdtNome(campo(this, "cxEdtNome")),
      cxEdtCPFCNPJCLiente(campo(this, "cxEdtCPFCNPJCLiente")),
      cxEdtEndereco(campo(this, "cxEdtEndereco")),
      cxEdtNumero(campo(this, "cxEdtNumero")),
      cxEdtComplemento(campo(this, "cxEdtComplemento")),
      cxEdtBairro(campo(this, "cxEdtBairro")),
      cxEdtCEP(campo(this, "cxEdtCEP")),
      cxLkpUF(lista(this, "cxLkpUF")),
      cxLkpCidade(lista(this, "cxLkpCidade")),
      cxLkpModelo(lista(this, "cxLkpModelo")),
      lblMarca(new QLabel(this)),
      cxLkpCor(lista(this, "cxLkpCor")),
      cxEdtPlaca(campo(this, "cxEdtPlaca")),
      btnConfirmar(new QPushButton(QStringLiteral("Confirmar"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frm_DadosCliente"));
    FSegNomeTela = QStringLiteral("FRM_DADOS_CLIENTE");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_DADOS_CLIENTE_VISUALIZAR");
    setNomeFormulario(QStringLiteral("Dados do Cliente"));
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    // As the command box, the plate takes no ninth character.
    cxEdtPlaca->setMaxLength(qv::terminal::kMaxCaracteresPlaca);
    lblMarca->setObjectName(QStringLiteral("lblMarca"));
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnConfirmar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    // The plate takes what the command box takes, in upper case.
    connect(cxEdtPlaca, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int pos = cxEdtPlaca->cursorPosition();
        cxEdtPlaca->setText(texto.toUpper());
        cxEdtPlaca->setCursorPosition(pos);
    });
    cxEdtCPFCNPJCLiente->installEventFilter(this);

    auto* cabecalho = new QFormLayout;
    cabecalho->addRow(QStringLiteral("Nome:"), cxEdtNome);
    cabecalho->addRow(QStringLiteral("CPF/CNPJ:"), cxEdtCPFCNPJCLiente);

    auto* endereco = new QWidget(pgcDados);
    auto* formEndereco = new QFormLayout(endereco);
    formEndereco->addRow(QStringLiteral("Endereço:"), cxEdtEndereco);
    formEndereco->addRow(QStringLiteral("Número:"), cxEdtNumero);
    formEndereco->addRow(QStringLiteral("Complemento:"), cxEdtComplemento);
    formEndereco->addRow(QStringLiteral("Bairro:"), cxEdtBairro);
    formEndereco->addRow(QStringLiteral("CEP:"), cxEdtCEP);
    formEndereco->addRow(QStringLiteral("UF:"), cxLkpUF);
    formEndereco->addRow(QStringLiteral("Cidade:"), cxLkpCidade);
    pgcDados->addTab(endereco, QStringLiteral("Endereço"));

    auto* veiculo = new QWidget(pgcDados);
    auto* formVeiculo = new QFormLayout(veiculo);
    auto* linhaModelo = new QHBoxLayout;
    linhaModelo->addWidget(cxLkpModelo, 1);
    linhaModelo->addWidget(lblMarca);
    formVeiculo->addRow(QStringLiteral("Modelo:"), linhaModelo);
    formVeiculo->addRow(QStringLiteral("Cor:"), cxLkpCor);
    formVeiculo->addRow(QStringLiteral("Placa:"), cxEdtPlaca);
    pgcDados->addTab(veiculo, QStringLiteral("Dados do Veículo"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addWidget(pgcDados);
    layout->addLayout(botoes);
    // Enter confirms the dialog.
    btnConfirmar->setDefault(true);
    resize(560, 380);

    carregar(*cxLkpUF, FConsulta.listaUF());
    FModelos = FConsulta.listaModelos();
    carregar(*cxLkpModelo, FModelos);
    carregar(*cxLkpCor, FConsulta.listaCores());
    connect(cxLkpUF, &QComboBox::currentIndexChanged, this, &Tfrm_DadosCliente::carregarCidades);
    connect(cxLkpModelo, &QComboBox::currentIndexChanged, this, &Tfrm_DadosCliente::mostrarMarca);
    connect(btnConfirmar, &QPushButton::clicked, this, &Tfrm_DadosCliente::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_DadosCliente::getDadosCliente(TDadosClienteSaida& dados)
{
    preencher(dados);
    if (exec() != QDialog::Accepted) return false;
    recolher(dados);
    return true;
}

void Tfrm_DadosCliente::preencher(const TDadosClienteSaida& d)
{
    cxEdtNome->setText(d.cliente.nome);
    cxEdtCPFCNPJCLiente->setText(d.cliente.cpfCnpj);
    cxEdtEndereco->setText(d.cliente.endereco);
    cxEdtNumero->setText(d.cliente.numero);
    cxEdtComplemento->setText(d.cliente.complemento);
    cxEdtBairro->setText(d.cliente.bairro);
    cxEdtCEP->setText(d.cliente.cep);
    selecionar(*cxLkpUF, d.cliente.codUF);
    carregarCidades();
    selecionar(*cxLkpCidade, d.cliente.codCidade);
    selecionar(*cxLkpModelo, d.codModelo);
    mostrarMarca();
    selecionar(*cxLkpCor, d.codCor);
    cxEdtPlaca->setText(d.placa.left(qv::terminal::kMaxCaracteresPlaca).toUpper());
    pgcDados->setCurrentIndex(0);
}

void Tfrm_DadosCliente::recolher(TDadosClienteSaida& d) const
{
    d.cliente.nome = cxEdtNome->text();
    d.cliente.cpfCnpj = qv::terminal::cpfCnpjValido(cxEdtCPFCNPJCLiente->text()).value_or(QString());
    d.cliente.endereco = cxEdtEndereco->text();
    d.cliente.numero = cxEdtNumero->text();
    d.cliente.complemento = cxEdtComplemento->text();
    if (cxLkpUF->currentIndex() > 0) d.cliente.codUF = escolhida(*cxLkpUF);
    if (cxLkpCidade->currentIndex() > 0) d.cliente.codCidade = escolhida(*cxLkpCidade);
    d.cliente.bairro = cxEdtBairro->text();
    d.cliente.cep = cxEdtCEP->text();
    d.placa = cxEdtPlaca->text();
    if (cxLkpCor->currentIndex() > 0) {
        d.codCor = escolhida(*cxLkpCor);
        d.nomeCor = cxLkpCor->currentText();
    }
    if (cxLkpModelo->currentIndex() > 0) {
        const auto& modelo = FModelos[static_cast<std::size_t>(cxLkpModelo->currentIndex() - 1)];
        d.codModelo = modelo.chave;
        d.nomeModelo = modelo.texto;
        d.codMarca = modelo.chaveMarca;
        d.nomeMarca = modelo.nomeMarca;
    }
}

void Tfrm_DadosCliente::carregarCidades()
{
    const QString uf = escolhida(*cxLkpUF);
    carregar(*cxLkpCidade, uf.isEmpty() ? std::vector<qv::terminal::TItemLista>{} : FConsulta.listaCidades(uf));
}

void Tfrm_DadosCliente::mostrarMarca()
{
    const int i = cxLkpModelo->currentIndex();
    lblMarca->setText(i > 0 ? FModelos[static_cast<std::size_t>(i - 1)].nomeMarca : QString());
    lblMarca->setVisible(i > 0);
}

bool Tfrm_DadosCliente::documentoValido()
{
    if (qv::terminal::cpfCnpjValido(cxEdtCPFCNPJCLiente->text())) return true;
    TFuncoes::msgAvisoOK(kMsgDocumentoInvalido);
    cxEdtCPFCNPJCLiente->setFocus();
    return false;
}

bool Tfrm_DadosCliente::textosCabem()
{
    struct Destino {
        QLineEdit* editor;
        const char* rotulo;
        const char* coluna;
    };
    const Destino destinos[] = {
        {cxEdtNome, "Nome", "NM_CLIENTE"},          {cxEdtEndereco, "Endereço", "DE_ENDERECO"},
        {cxEdtNumero, "Número", "NU_ENDERECO"},     {cxEdtComplemento, "Complemento", "DE_COMPLEMENTO"},
        {cxEdtBairro, "Bairro", "NM_BAIRRO"},       {cxEdtCEP, "CEP", "NU_CEP"},
        {cxEdtPlaca, "Placa", "DE_PLACA"},
    };
    try {
        for (const Destino& d : destinos) {
            const QString aviso = FColunas.verificar(QString::fromUtf8(d.rotulo), d.editor->text(),
                                                     QStringLiteral("VORAN_MOVTO"), QLatin1String(d.coluna));
            if (aviso.isEmpty()) continue;
            TFuncoes::msgAvisoOK(aviso);
            for (QWidget* pai = d.editor->parentWidget(); pai; pai = pai->parentWidget())
                if (const int pagina = pgcDados->indexOf(pai); pagina >= 0) pgcDados->setCurrentIndex(pagina);
            d.editor->setFocus();
            d.editor->selectAll();
            return false;
        }
        return true;
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        return false;
    }
}

void Tfrm_DadosCliente::confirmar()
{
    if (documentoValido() && textosCabem()) accept();
}

bool Tfrm_DadosCliente::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the CPF/CNPJ field checks it, as long as the dialog stays up.
    if (watched == cxEdtCPFCNPJCLiente && event->type() == QEvent::FocusOut && isVisible()
        && !cxEdtCPFCNPJCLiente->text().trimmed().isEmpty() && QApplication::activeModalWidget() == this)
        documentoValido();
    return Tfrm_FormBase::eventFilter(watched, event);
}

namespace fm_DadosCliente {

bool getDadosCliente(TQVFSecSistema& segSistema, const QString& nomeSistema, TDBFuncoesFIB& db,
                     TDadosClienteSaida& dados, QWidget* parent)
{
    Tfrm_DadosCliente dialogo(segSistema, nomeSistema, db, parent);
    return dialogo.getDadosCliente(dados);
}

}  // namespace fm_DadosCliente
