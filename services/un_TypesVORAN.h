#pragma once
// The record of one parking passage: what a caller fills before the exit is priced and
// what the pricing leaves in it (amounts, accounts, the band reached, the release time).

#include "platform/currency/currency.h"
#include "services/voran_price.h"

#include <QDateTime>
#include <QString>

namespace qv {

class TQVP_ACESSOVORAN {
public:
    // Stay in whole minutes between DHEntrada and DHSaida (either order); also stores the
    // days, hours, minutes and seconds read back by DiasSaida..SegundoSaida. Throws
    // VoranPriceError when either time is not set.
    int TempoPermanencia();
    int DiasSaida() const { return FDiasSaida; }
    int HoraSaida() const { return FHoraSaida; }
    int MinutoSaida() const { return FMinutoSaida; }
    int SegundoSaida() const { return FSegundoSaida; }

    // Everything the stay costs, whoever pays it.
    Currency ValorReceber() const { return FValorAvulso + FValorConvTabPrecoCP + FValorConvTabPrecoCCP; }

    int NumConvenio() const { return FNumConvenio; }
    void setNumConvenio(int v) { FNumConvenio = v; }
    const QString& CodTabPreco() const { return FCodTabPreco; }
    void setCodTabPreco(const QString& v) { FCodTabPreco = v; }
    const QDateTime& DHEntrada() const { return FDHEntrada; }
    void setDHEntrada(const QDateTime& v) { FDHEntrada = v; }
    const QDateTime& DHSaida() const { return FDHSaida; }
    void setDHSaida(const QDateTime& v) { FDHSaida = v; }
    const QDateTime& DHLiberado() const { return FDHLiberado; }
    void setDHLiberado(const QDateTime& v) { FDHLiberado = v; }
    const QString& Observacao() const { return FObservacao; }
    void setObservacao(const QString& v) { FObservacao = v; }
    Currency ValorTabelaPreco() const { return FValorTabelaPreco; }
    void setValorTabelaPreco(Currency v) { FValorTabelaPreco = v; }
    Currency ValorRecebido() const { return FValorRecebido; }
    void setValorRecebido(Currency v) { FValorRecebido = v; }
    bool EhMensalista() const { return FEhMensalista; }
    void setEhMensalista(bool v) { FEhMensalista = v; }
    const QString& CodCategConvenio() const { return FCodCategConvenio; }
    void setCodCategConvenio(const QString& v) { FCodCategConvenio = v; }
    const QString& DescConvenio() const { return FDescConvenio; }
    void setDescConvenio(const QString& v) { FDescConvenio = v; }
    const QString& CodCategoria() const { return FCodCategoria; }
    void setCodCategoria(const QString& v) { FCodCategoria = v; }
    const QString& CodPlanoContaAvulso() const { return FCodPlanoContaAvulso; }
    void setCodPlanoContaAvulso(const QString& v) { FCodPlanoContaAvulso = v; }
    const QString& CodProdutoTabPreco() const { return FCodProdutoTabPreco; }
    void setCodProdutoTabPreco(const QString& v) { FCodProdutoTabPreco = v; }
    const QString& CodPlanoContaCP() const { return FCodPlanoContaCP; }
    void setCodPlanoContaCP(const QString& v) { FCodPlanoContaCP = v; }
    Currency ValorConvTabPrecoCP() const { return FValorConvTabPrecoCP; }
    void setValorConvTabPrecoCP(Currency v) { FValorConvTabPrecoCP = v; }
    const QString& CodPlanoContaCCP() const { return FCodPlanoContaCCP; }
    void setCodPlanoContaCCP(const QString& v) { FCodPlanoContaCCP = v; }
    Currency ValorConvTabPrecoCCP() const { return FValorConvTabPrecoCCP; }
    void setValorConvTabPrecoCCP(Currency v) { FValorConvTabPrecoCCP = v; }
    Currency ValorAvulso() const { return FValorAvulso; }
    void setValorAvulso(Currency v) { FValorAvulso = v; }
    Currency ValorPedenteBaixa() const { return FValorPedenteBaixa; }
    void setValorPedenteBaixa(Currency v) { FValorPedenteBaixa = v; }
    Currency ValorTotalTroco() const { return FValorTotalTroco; }
    void setValorTotalTroco(Currency v) { FValorTotalTroco = v; }
    bool BaixaTolerancia() const { return FBaixaTolerancia; }
    void setBaixaTolerancia(bool v) { FBaixaTolerancia = v; }
    const QString& CodTipoControleAcessoCred() const { return FCodTipoControleAcessoCred; }
    void setCodTipoControleAcessoCred(const QString& v) { FCodTipoControleAcessoCred = v; }
    const QString& CodTabPrecoFaixaHorario() const { return FCodTabPrecoFaixaHorario; }
    void setCodTabPrecoFaixaHorario(const QString& v) { FCodTabPrecoFaixaHorario = v; }

    bool operator==(const TQVP_ACESSOVORAN&) const = default;

private:
    // Writes the stay parts, which have no setter of their own.
    friend void applyPrice(TQVP_ACESSOVORAN& record, const VoranPrice& price);
    void storeStay(const VoranStay& stay);

    int FDiasSaida = 0;
    int FHoraSaida = 0;
    int FMinutoSaida = 0;
    int FSegundoSaida = 0;
    QString FCodCategoria;
    QDateTime FDHEntrada;
    QDateTime FDHSaida;
    QDateTime FDHLiberado;
    int FNumConvenio = 0;
    QString FCodTabPreco;
    QString FObservacao;
    Currency FValorRecebido;
    Currency FValorTabelaPreco;
    bool FEhMensalista = false;
    QString FCodCategConvenio;
    QString FDescConvenio;
    QString FCodPlanoContaCCP;
    Currency FValorConvTabPrecoCP;
    Currency FValorConvTabPrecoCCP;
    QString FCodPlanoContaCP;
    Currency FValorAvulso;
    Currency FValorPedenteBaixa;
    Currency FValorTotalTroco;
    QString FCodPlanoContaAvulso;
    QString FCodProdutoTabPreco;
    bool FBaixaTolerancia = false;
    QString FCodTipoControleAcessoCred;
    QString FCodTabPrecoFaixaHorario;
};

VoranPriceInput priceInputOf(const TQVP_ACESSOVORAN& record);
// Stores a price into the record: the outputs, the stay parts and, when the stay reached a
// band, its price table, key and tolerance flag (CodCategoria, CodTabPreco, BaixaTolerancia).
void applyPrice(TQVP_ACESSOVORAN& record, const VoranPrice& price);
// The record's price over the bands queried for it; on failure the record is left as it was.
void priceExit(TQVP_ACESSOVORAN& record, std::span<const VoranBand> bands);

}  // namespace qv
