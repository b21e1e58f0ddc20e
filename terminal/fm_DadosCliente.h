#pragma once
// The customer data dialog of an exit: name, CPF/CNPJ and address for the service invoice,
// and a correction of the plate, model and colour. Writes nothing to the database; what the
// operator confirms goes back to the exit page.

#include "backoffice/framework/fm_FormBase.h"
#include "core/un_validacao_texto.h"
#include "services/un_BaixaSaida.h"
#include "services/un_SaidaTerminal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBFuncoesFIB;

// The 16 values the dialog reads and gives back.
struct TDadosClienteSaida {
    qv::terminal::TDadosCliente cliente;
    QString nomeCor, codCor;
    QString nomeMarca, codMarca;
    QString nomeModelo, codModelo;
    QString placa;
};

class Tfrm_DadosCliente : public Tfrm_FormBase {
    Q_OBJECT

public:
    static inline const QString kMsgDocumentoInvalido = QStringLiteral("O número do CPNJ/CPF informado não é valido");

    Tfrm_DadosCliente(TQVFSecSistema& segSistema, QString nomeSistema, TDBFuncoesFIB& db, QWidget* parent = nullptr);

    // Shows the dialog filled with `dados`; on "Confirmar" writes the fields back and answers
    // true, on "Cancelar" leaves `dados` as it was.
    bool getDadosCliente(TDadosClienteSaida& dados);

private:
    void preencher(const TDadosClienteSaida& dados);
    void recolher(TDadosClienteSaida& dados) const;
    void carregarCidades();
    void mostrarMarca();
    // False, after the message, when the typed CPF/CNPJ is not valid.
    bool documentoValido();
    // False, after the message and with the field focused, when a text does not fit the
    // movement's column it goes to.
    bool textosCabem();
    void confirmar();
    bool eventFilter(QObject* watched, QEvent* event) override;

    qv::terminal::TConsultaSaida FConsulta;
    qv::TColunasBanco FColunas;
    QTabWidget* pgcDados;
    QLineEdit* cxEdtNome;
    QLineEdit* cxEdtCPFCNPJCLiente;
    QLineEdit* cxEdtEndereco;
    QLineEdit* cxEdtNumero;
    QLineEdit* cxEdtComplemento;
    QLineEdit* cxEdtBairro;
    QLineEdit* cxEdtCEP;
    QComboBox* cxLkpUF;
    QComboBox* cxLkpCidade;
    QComboBox* cxLkpModelo;
    QLabel* lblMarca;
    QComboBox* cxLkpCor;
    QLineEdit* cxEdtPlaca;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    std::vector<qv::terminal::TItemLista> FModelos;
};

// The launcher: creates the dialog, runs it and frees it.
namespace fm_DadosCliente {
bool getDadosCliente(TQVFSecSistema& segSistema, const QString& nomeSistema, TDBFuncoesFIB& db,
                     TDadosClienteSaida& dados, QWidget* parent = nullptr);
}
