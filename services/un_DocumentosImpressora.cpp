#include "services/un_DocumentosImpressora.h"

#include "platform/escpos/tags.h"
#include "platform/ini/win1252.h"

namespace {

using qv::escpos::escaparDado;

const QString kBrancos4 = QStringLiteral("</ae> </lf></ae> </lf></ae> </lf></ae> </lf>");
const QString kOpcoesBarras =
    QStringLiteral("<barra_mostrar>1</barra_mostrar><barra_largura>3</barra_largura><barra_altura>90</barra_altura>");

QString semControles(const QString& texto)
{
    QString out = texto;
    out.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return out;
}

// A label line: template label, escaped value, line end.
QString linha(const QString& rotulo, const QString& valor)
{
    return rotulo + escaparDado(valor) + QStringLiteral("</lf>");
}

QString centro(const QString& valor) { return linha(QStringLiteral("</ce>"), valor); }

QString dataHora(const QDateTime& dh) { return dh.toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")); }
QString dataHoraCurta(const QDateTime& dh) { return dh.toString(QStringLiteral("dd/MM/yy hh:mm:ss")); }

QString valor(qv::Currency v)
{
    return QString::fromStdString(v.toString(2, ',')).rightJustified(10, u' ');
}

// A payment: the method right-aligned in 11, then its value.
QString linhaPagamento(const TPagamentoRecibo& p)
{
    return QStringLiteral("</ae>") + escaparDado(semControles(p.deFormaPgto).trimmed().rightJustified(11, u' '))
           + QStringLiteral(": R$ ") + valor(p.vlFormaPgto) + QStringLiteral("</lf>");
}

QString rodapeTicket(int colunas)
{
    return linhaSeparadora(colunas) + QStringLiteral("</ce>Sistema Quadrivo</lf></ce>Seja bem vindo</lf>") + kBrancos4
           + QStringLiteral("</corte_parcial>");
}

QString rodapeRecibo(int colunas)
{
    return linhaSeparadora(colunas)
           + QStringLiteral("</ce>Sistema Quadrivo</lf></ce>OBRIGADO PELA PREFERENCIA</lf></ce>VOLTE SEMPRE</lf>")
           + kBrancos4 + QStringLiteral("</corte_parcial>");
}

// The options and the bar code of `digitos` in the settings' kind.
QString barras(const TOpcoesCodBarras& opcoes, const QString& digitos, const QString& fim)
{
    QString out = kOpcoesBarras;
    if (opcoes.tipo == u"EAN13") out += QStringLiteral("</ce><ean13>") + escaparDado(digitos) + QStringLiteral("</ean13>") + fim;
    else if (opcoes.tipo == u"CODE25") out += QStringLiteral("</ce><inter>") + escaparDado(digitos) + QStringLiteral("</inter>") + fim;
    return out;
}

// Separator, options and the bar code of the ticket code, as the settings ask.
QString codigoBarras(const TOpcoesCodBarras& opcoes, const QString& digitos, int colunas, const QString& fim = {})
{
    if (!opcoes.imprimir) return {};
    return linhaSeparadora(colunas) + barras(opcoes, digitos, fim);
}

// A card number as 10 digits; a code that is no number as it is.
QString cartaoDezDigitos(const QString& cartao)
{
    bool ok = false;
    const qlonglong codigo = cartao.trimmed().toLongLong(&ok);
    return ok ? QString::number(codigo).rightJustified(10, u'0') : cartao;
}

// The receipt number: characters 18 to 25 of the key without leading zeros.
QString numeroCupom(const QString& handle25)
{
    bool ok = false;
    const qlonglong recibo = handle25.mid(17, 8).trimmed().toLongLong(&ok);
    return ok ? QString::number(recibo) : handle25.mid(17, 8);
}

// The model and colour lines of a reprint (TTicketPatio, TReciboMovto): each when the settings
// show it and it is filled in.
template <class Veiculo>
QString linhasModeloCor(const Veiculo& v)
{
    QString out;
    if (v.usaMarcaModelo && !v.nmMarca.trimmed().isEmpty() && !v.nmModelo.trimmed().isEmpty())
        out += linha(QStringLiteral("</ae>    Modelo: "), v.nmMarca + QStringLiteral(" - ") + v.nmModelo);
    if (v.usaCorVeiculo && !v.nmCor.trimmed().isEmpty()) out += linha(QStringLiteral("</ae>       Cor: "), v.nmCor);
    return out;
}

}  // namespace

QString linhaSeparadora(int colunas)
{
    return QStringLiteral("</ce>") + QString(std::max(colunas - 1, 0), u'-') + QStringLiteral("</lf>");
}

QString cabecalhoEmpresa(const TEmpresaRecibo& e, int colunas)
{
    return QStringLiteral("</zera></lf>") + centro(e.nmEmpresa) + linha(QStringLiteral("</ce>CNPJ: "), e.nuCnpj)
           + centro(e.deLogradouro) + centro(e.deBairro)
           + QStringLiteral("</ce>") + escaparDado(e.deCidade) + QStringLiteral(" - ") + escaparDado(e.nmSiglaUf)
           + QStringLiteral("</lf>") + linhaSeparadora(colunas);
}

QString ticketEntrada(const TEmpresaRecibo& empresa, const TReciboEntrada& r, const TOpcoesCodBarras& codBarras,
                      int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += linha(QStringLiteral("</ae>  Cupom Nr: "), r.cdRecibo);
    out += linha(QStringLiteral("</ae>     Placa: "), r.dePlaca);
    out += linha(QStringLiteral("</ae>   Entrada: "), dataHora(r.dhEntrada));
    out += linha(QStringLiteral("</ae> Categoria: "), r.deTabelaPreco);
    if (!r.nmMarcaModelo.trimmed().isEmpty()) out += linha(QStringLiteral("</ae>    Modelo: "), r.nmMarcaModelo);
    if (!r.nmCor.trimmed().isEmpty()) out += linha(QStringLiteral("</ae>       Cor: "), r.nmCor);
    out += codigoBarras(codBarras, r.nuSmartcard, colunas);
    return out + rodapeTicket(colunas);
}

QString ticketEntradaMensalista(const TEmpresaRecibo& empresa, const TReciboEntrada& r, int colunas)
{
    return cabecalhoEmpresa(empresa, colunas) + linha(QStringLiteral("</ae>  Cupom Nr: "), r.cdRecibo)
           + linha(QStringLiteral("</ae>Mensalista: "), r.nmCliente) + linha(QStringLiteral("</ae>     Placa: "), r.dePlaca)
           + linha(QStringLiteral("</ae>   Entrada: "), dataHora(r.dhEntrada))
           + linha(QStringLiteral("</ae> Categoria: "), r.deTabelaPreco) + QStringLiteral("</ce>MENSALISTA</lf>")
           + rodapeTicket(colunas);
}

QString reciboSaida(const TEmpresaRecibo& empresa, const TReciboSaida& r, const TComplementoReciboSaida& c,
                    int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += linha(QStringLiteral("</ae>   Cupom Nr: "), r.cdRecibo);
    if (c.usaNFS) {
        out += linha(QStringLiteral("</ae>     RPS Nr: "), c.numRPS + u'-' + c.numSerieRPS);
        if (!c.cpfCnpjCliente.trimmed().isEmpty() && !c.nomeCliente.trimmed().isEmpty()) {
            out += linha(c.cpfCnpjCliente.size() < 12 ? QStringLiteral("</ae>        CPF: ") : QStringLiteral("</ae>       CNPJ: "),
                         c.cpfCnpjCliente);
            out += linha(QStringLiteral("</ae>    Cliente: "), c.nomeCliente);
        }
    }
    out += linha(QStringLiteral("</ae>      Placa: "), r.dePlaca);
    out += linha(QStringLiteral("</ae>    Entrada: "), dataHora(r.dhEntrada));
    if (c.registraSaidaBaixa) out += linha(QStringLiteral("</ae>      Saida: "), dataHora(r.dhSaida));
    out += linha(QStringLiteral("</ae>Permanencia: "), r.dePermanencia);
    out += linha(QStringLiteral("</ae>  Saida ate: "), r.deLiberado);
    out += linha(QStringLiteral("</ae>  Categoria: "), r.deTabelaPreco);
    if (!r.nmMarca.trimmed().isEmpty()) out += linha(QStringLiteral("</ae>     Modelo: "), r.nmMarca);
    if (!r.nmCor.trimmed().isEmpty()) out += linha(QStringLiteral("</ae>        Cor: "), r.nmCor);
    out += QStringLiteral("</ae>      Total: R$ ") + valor(r.vlRecebido) + QStringLiteral("</lf>");
    for (const auto& p : c.pagamentos) out += linhaPagamento(p);
    out += QStringLiteral("</ae>      Troco: R$ ") + valor(c.valorTotalTroco) + QStringLiteral("</lf>");
    out += linha(QStringLiteral("</ae>       Obs: "), r.txObservacao);
    out += codigoBarras(c.codBarras, QString::number(r.nuSmartcard), colunas);
    return out + rodapeRecibo(colunas);
}

QString reciboSaidaMensalista(const TEmpresaRecibo& empresa, const TReciboSaida& r, bool registraSaidaBaixa,
                              int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += linha(QStringLiteral("</ae>   Cupom Nr: "), r.cdRecibo);
    out += linha(QStringLiteral("</ae> Mensalista: "), r.nmCliente);
    out += linha(QStringLiteral("</ae>      Placa: "), r.dePlaca);
    out += linha(QStringLiteral("</ae>    Entrada: "), dataHora(r.dhEntrada));
    if (registraSaidaBaixa) out += linha(QStringLiteral("</ae>      Saida: "), dataHora(r.dhSaida));
    out += linha(QStringLiteral("</ae>Permanencia: "), r.dePermanencia);
    return out + QStringLiteral("</ce>MENSALISTA</lf>") + rodapeRecibo(colunas);
}

QString reimpressaoTicket(const TEmpresaRecibo& empresa, const TTicketPatio& t, const TOpcoesCodBarras& codBarras,
                          int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += linha(QStringLiteral("</ae>  Cupom Nr: "), numeroCupom(t.handle25));
    out += linha(QStringLiteral("</ae>     Placa: "), t.dePlaca);
    if (!t.nuSmartcard.isEmpty()) out += linha(QStringLiteral("</ae>    Ticket: "), t.nuSmartcard);
    out += linha(QStringLiteral("</ae>   Entrada: "), dataHora(t.dhEntrada));
    out += linha(QStringLiteral("</ae> Categoria: "), t.deTabelaPreco);
    out += linhasModeloCor(t);
    out += linha(QStringLiteral("</ae>       Obs: "), t.txObservacao);
    out += codigoBarras(codBarras, cartaoDezDigitos(t.nuSmartcard), colunas, QStringLiteral("</lf>"));
    return out + rodapeTicket(colunas);
}

QString reciboMovto(const TEmpresaRecibo& empresa, const TReciboMovto& r, const TOpcoesCodBarras& codBarras,
                    int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += linha(QStringLiteral("</ae>  Cupom Nr: "), numeroCupom(r.handle25));
    out += linha(QStringLiteral("</ae>      Placa: "), r.dePlaca);
    if (!r.nuSmartcard.isEmpty()) out += linha(QStringLiteral("</ae>    Ticket: "), r.nuSmartcard);
    out += linha(QStringLiteral("</ae>    Entrada: "), dataHora(r.dhEntrada));
    if (r.registraSaidaBaixa) out += linha(QStringLiteral("</ae>      Saida: "), r.dhSaida.isValid() ? dataHora(r.dhSaida) : QString());
    out += linha(QStringLiteral("</ae>Permanencia: "), r.dePermanencia);
    out += linha(QStringLiteral("</ae>  Saida ate: "),
                 r.dhLiberado.isValid() ? r.dhLiberado.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString());
    out += linha(QStringLiteral("</ae>  Categoria: "), r.deTabelaPreco);
    out += linhasModeloCor(r);
    out += QStringLiteral("</ae>      Total: R$ ") + valor(r.vlTotal) + QStringLiteral("</lf>");
    for (const auto& p : r.pagamentos) out += linhaPagamento(p);
    out += linhaSeparadora(colunas);
    if (codBarras.imprimir) out += barras(codBarras, cartaoDezDigitos(r.nuSmartcard), QStringLiteral("</lf>"));
    return out + rodapeRecibo(colunas);
}

QString relacaoPatio(const TEmpresaRecibo& empresa, const std::vector<TVeiculoPatio>& veiculos, int colunas)
{
    QString out = cabecalhoEmpresa(empresa, colunas);
    out += QStringLiteral("</ae>Placa     Entrada              Obs </lf>") + linhaSeparadora(colunas);
    if (veiculos.empty()) {
        out += QStringLiteral("</ae> </lf></ce>SEM VAICULO NO PATIO</lf></ae> </lf>");
    } else {
        for (const auto& v : veiculos) {
            out += QStringLiteral("</ae>") + escaparDado(semControles(v.dePlaca).leftJustified(10, u' '))
                   + dataHoraCurta(v.dhEntrada) + QStringLiteral("  ")
                   + escaparDado(semControles(v.txObservacao).left(18).leftJustified(18, u' ')) + QStringLiteral("</lf>");
        }
        out += linhaSeparadora(colunas) + QStringLiteral("</ae>Qtde: %1</lf>").arg(veiculos.size());
    }
    return out + linhaSeparadora(colunas) + QStringLiteral("</ce>Sistema Quadrivo</lf></ae></lf></corte_parcial>");
}

QString monitoramentoPatio(const TEmpresaRecibo& empresa, const QDateTime& agora,
                           const std::vector<TMovimentoMonitor>& movimentos, int colunas)
{
    QString out = QStringLiteral("</zera></lf>") + centro(empresa.nmEmpresa)
                  + linha(QStringLiteral("</ce>CNPJ: "), empresa.nuCnpj) + linhaSeparadora(colunas);
    out += QStringLiteral("</ce>MONITORAMENTO DE PATIO(%1  Hora: %2)</lf>")
               .arg(agora.toString(QStringLiteral("dd/MM/yyyy")), agora.toString(QStringLiteral("hh:mm")));
    out += linhaSeparadora(colunas) + QStringLiteral("</ae>Entrada             Saida                  Placa</lf>")
           + linhaSeparadora(colunas);
    for (const auto& m : movimentos) {
        out += QStringLiteral("</ae>") + dataHoraCurta(m.dhEntrada)
               + (m.dhSaida ? QStringLiteral("   ") + dataHoraCurta(*m.dhSaida) : QString(20, u' '))
               + escaparDado(semControles(m.dePlaca).rightJustified(11, u' ')) + QStringLiteral("</lf>");
    }
    out += linhaSeparadora(colunas)
           + QStringLiteral("</ad>Qtde: ") + QString::number(movimentos.size()).rightJustified(4, u' ') + QStringLiteral("</lf>")
           + linhaSeparadora(colunas) + kBrancos4 + QStringLiteral("</corte_parcial>");
    return out;
}

QByteArray paginaTesteBruta(const QDateTime& agora)
{
    const QByteArray esc("\x1b");
    const QByteArray lf("\n");
    const QByteArray tracos(48, '-');
    const QByteArray m0 = esc + "M0";
    const QByteArray a0 = esc + "a0";
    const QByteArray a1 = esc + "a1";
    const QByteArray negritoLiga = esc + "E" + QByteArray(1, '\x01');
    const QByteArray negritoDesliga = esc + "E" + QByteArray(1, '\x00');
    const auto destaque = [&](const char* texto) { return m0 + a1 + negritoLiga + texto + negritoDesliga + lf; };

    QByteArray out = esc + "@" + a1 + negritoLiga + "MONITORAMENTO DE PATIO" + negritoDesliga + lf + lf;
    out += m0 + a1
           + qv::ini::encodeWindows1252(QStringLiteral("Data: %1  Hora: %2")
                                            .arg(agora.toString(QStringLiteral("dd/MM/yyyy")),
                                                 agora.toString(QStringLiteral("hh:mm"))))
           + lf;
    out += m0 + a0 + tracos + lf;
    out += m0 + a0 + "Entrada             Saida                  Placa" + lf;
    out += m0 + a0 + tracos + lf;
    out += m0 + tracos + lf;
    out += destaque("Sistema Quadrivo");
    out += destaque("Seja bem vindo");
    out += "\x1dVA" + esc + "@";
    return out;
}
