#pragma once
// Registration of a parking movement: its fields, the bands of its price table, the totals,
// the length of the stay, "Baixar" (settles the open stay up to its stored exit through the
// terminal's settlement), and in "Mais opções" the conversion to a monthly customer and the
// receipt reprint.

#include "backoffice/framework/fm_CadastroSimples.h"
#include "services/payment_grid.h"
#include "services/un_ImpressaoRecibos.h"

#include <functional>
#include <vector>

class QAction;
class QLabel;

namespace qv::voran {
class TMovtoManual;
}

struct TDependenciasMovto {
    qv::voran::TMovtoManual& manual;
    // Active payment methods for the settlement window.
    std::function<std::vector<qv::PaymentMethod>()> formasPagamento;
    // Fills the grid for its amount; whether the operator confirmed. Without it, the
    // settlement window of the cash entries.
    std::function<bool(const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&)> pagamento;
    // The contract search: the chosen contract's ID, empty when none.
    std::function<QString()> pesquisarContrato;
    // The pause after a reprint; blocking unless given.
    TImpressaoRecibos::Pausa pausaImpressao;
};

class Tfrm_cad_voran_movto : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_voran_movto(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, TDependenciasMovto dependencias,
                         QWidget* parent = nullptr);

    // Computes the stay, then shows the window modally.
    bool execute() override;
    // A new movement in operator register `prCodCaixa` (blank: the user's open one), shown.
    bool _Novo(const QString& prCodCaixa);
    void Pesquisar() override;

    // Settles the loaded open movement; whether it was settled.
    bool baixar();
    // Attaches the loaded casual stay to a contract chosen in the contract search.
    bool converterParaMensalista();
    // Prints the loaded movement's receipt again.
    void reimprimirRecibo();

    // Leaving the entry or the exit field: the stay again; an exit before the entry is
    // refused (false) and the focus goes back to it.
    bool sairEntrada();
    bool sairSaida();

    QString textoPermanencia() const;

protected:
    void depoisMudarRegistro() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void escolherTabela();
    void recalcularTotal();
    void reabrirFaixas(const QString& codCategoria);
    void atualizarPermanencia(bool doEditor);
    void atualizarMarcaEImagem();

    TDependenciasMovto FDep;
    QString FCategoriaFaixas;
    QLabel* lblPermanencia = nullptr;
    QLabel* lblMarca = nullptr;
    QLabel* imgEntrada = nullptr;
    QPushButton* btnBaixar = nullptr;
    QAction* mniConverterMensalista = nullptr;
    QAction* mniReimprimirRecibo = nullptr;
};

namespace fm_cad_voran_movto {
// The full window.
bool execute(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias);
// A dialog appending a movement for operator register `prCodCaixa`.
bool Novo(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCodCaixa);
// A dialog on the movement of HANDLE25 `prCod`.
bool Alterar(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCod);
}  // namespace fm_cad_voran_movto
