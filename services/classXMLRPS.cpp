/*
 * Turns a list of service receipts into numbered XML batch files and then has their movements
 * marked. criaXMLLoteRPS cuts the list into spans and hands each one to criaXMLLoteRPS2, which
 * totals the receipts without a taker, replaces them with a single receipt when grouping, streams
 * the result through LoteDocument and calls the marker only after the file is committed. The
 * receipts and the provider are public members read during the run, so they must be filled in
 * beforehand and left alone until it ends. Refused input, file errors and marking errors come out
 * as RpsBatchError.
 */
#include "services/classXMLRPS.h"

#include "platform/currency/currency.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <optional>

namespace qv {
namespace {

// XML 1.0 cannot carry most control characters even escaped; database texts may hold them.
bool isXmlChar(char32_t c)
{
    // The gap from 0xD800 to 0xDFFF is the surrogate range, so the test needs whole code points,
    // not UTF-16 units.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlSafe(const QString& text)
{
    // Goes through UCS-4 so that a character stored as a surrogate pair is judged as one code
    // point; tested unit by unit, both halves would be dropped. Rejected characters vanish without
    // a replacement.
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isXmlChar(c)) kept += QChar::fromUcs4(c);
    }
    return kept;
}

// Amounts come typed with the decimal comma; a point is read the same way so that the sum
// agrees with the text the receipt itself carries into the message.
qv::Currency parseAmount(const TXMLRPS& rps)
{
    // The pattern admits only an optional sign, digits and one decimal part, so "12,50" passes as
    // "12.50", while "1.234,50" becomes "1.234.50" and is refused, as is an empty text.
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const QString text = trocarVirgulaPorPonto(rps.e_Servico.e_Valores.e_ValorServicos).trimmed();
    std::optional<qv::Currency> value;
    if (plainNumber.match(text).hasMatch()) value = qv::Currency::parse(text.toStdString());
    // Covers both a text the pattern refused and one that Currency could not parse; the message
    // quotes the amount as it was typed.
    if (!value) {
        throw RpsBatchError(QStringLiteral("Valor do serviço inválido no RPS %1: \"%2\".")
                                .arg(rps.e_Numero, rps.e_Servico.e_Valores.e_ValorServicos));
    }
    return *value;
}

// What a batch sums up before it is written; a bad amount fails here, before any file.
struct BatchSummary {
    int identified = 0;
    int unidentified = 0;
    qv::Currency unidentifiedTotal;
    QString firstUnidentifiedNumber;
};

// Only receipts without a taker have their amount parsed, and this happens whether or not the
// batch is grouped. One unreadable amount among them therefore stops the batch in both modes.
BatchSummary summarise(std::span<const TXMLRPS> registros)
{
    BatchSummary s;
    for (const TXMLRPS& rps : registros) {
        if (rps.temTomador()) {
            ++s.identified;
            continue;
        }
        s.unidentifiedTotal += parseAmount(rps);
        // Must run before the counter goes up, since a count of zero is what identifies the first
        // such receipt.
        if (s.unidentified == 0) s.firstUnidentifiedNumber = rps.e_Numero;
        ++s.unidentified;
    }
    return s;
}

// The receipt that stands for every receipt without a taker when grouping.
TXMLRPS groupedReceipt(const BatchSummary& s, const QDateTime& now)
{
    // Takes over the number of the first receipt it replaces: receipts 101 and 104 of 10,00 and
    // 7,50 become number 101, id "R101", with an amount of 17.50. e_Tomador stays empty, so
    // writeRps leaves the taker out.
    TXMLRPS rps;
    rps.e_InfRps_id = QStringLiteral("R") + s.firstUnidentifiedNumber;
    rps.e_Numero = s.firstUnidentifiedNumber;
    rps.e_Serie = QStringLiteral("U0001");
    rps.e_Tipo = QStringLiteral("1");
    // Fixed form: a locale's long time may carry AM/PM or a zone, which the message rejects.
    rps.e_DataEmissao = now.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
    rps.NaturezaOperacao = 1;
    rps.OptanteSimplesNacional = 2;
    rps.IncentivadorCultural = 2;
    rps.Status = 1;
    const QString total = QString::fromStdString(s.unidentifiedTotal.toPlainString());
    rps.e_Servico.e_Valores.e_ValorServicos = total;
    rps.e_Servico.e_Valores.e_BaseCalculo = total;
    rps.e_Servico.e_Valores.IssRetido = 2;
    rps.e_Servico.e_Valores.o_Aliquota = QStringLiteral("0.05");
    rps.e_Servico.e_ItemListaServico = QStringLiteral("1101");
    rps.e_Servico.e_Discriminacao = QStringLiteral("Prestacao de Servicos de Estacionamento. ");
    rps.e_Servico.o_CodigoTributacaoMunicipio = QStringLiteral("4106902");
    return rps;
}

// Streams one batch message to an open device. It keeps references to the namespace and the
// provider, so both must outlive it.
class LoteDocument {
public:
    LoteDocument(QIODevice& device, const QString& namespaceAddress, const TXMLRPSPRESTADOR& prestador)
        : m_xml(&device), m_namespace(namespaceAddress), m_prestador(prestador)
    {
        m_xml.setAutoFormatting(true);
    }

    // quantidade must equal the size of rpsList, because it is written as given and not recounted.
    // Each start element needs its matching end in the same order; a missing one would nest the
    // following elements wrongly.
    void write(const QString& numLote, int quantidade, std::span<const TXMLRPS> rpsList)
    {
        m_xml.writeStartDocument(QStringLiteral("1.0"));
        m_xml.writeStartElement(QStringLiteral("EnviarLoteRpsEnvio"));
        m_xml.writeAttribute(QStringLiteral("xmlns"), xmlSafe(m_namespace));
        m_xml.writeStartElement(QStringLiteral("LoteRps"));
        m_xml.writeAttribute(QStringLiteral("id"), xmlSafe(QStringLiteral("L") + numLote));
        text(QStringLiteral("NumeroLote"), numLote);
        text(QStringLiteral("Cnpj"), m_prestador.e_Cnpj);
        text(QStringLiteral("InscricaoMunicipal"), m_prestador.o_InscricaoMunicipal);
        text(QStringLiteral("QuantidadeRps"), QString::number(quantidade));
        m_xml.writeStartElement(QStringLiteral("ListaRps"));
        for (const TXMLRPS& rps : rpsList) writeRps(rps);
        m_xml.writeEndElement();   // ListaRps
        m_xml.writeEndElement();   // LoteRps
        m_xml.writeEndElement();   // EnviarLoteRpsEnvio
        m_xml.writeEndDocument();
    }

    // The stream writer does not throw on a failed write, so the caller has to ask here before
    // committing the file.
    bool hasError() const { return m_xml.hasError(); }

private:
    // Element texts all pass through here and so lose the characters XML cannot carry. An empty
    // value still produces its element, without content.
    void text(const QString& name, const QString& value)
    {
        m_xml.writeTextElement(name, xmlSafe(value));
    }

    void writeRps(const TXMLRPS& rps)
    {
        m_xml.writeStartElement(QStringLiteral("Rps"));
        m_xml.writeAttribute(QStringLiteral("xmlns"), xmlSafe(m_namespace));
        m_xml.writeStartElement(QStringLiteral("InfRps"));
        m_xml.writeAttribute(QStringLiteral("id"), xmlSafe(rps.e_InfRps_id));

        m_xml.writeStartElement(QStringLiteral("IdentificacaoRps"));
        text(QStringLiteral("Numero"), rps.e_Numero);
        text(QStringLiteral("Serie"), rps.e_Serie);
        text(QStringLiteral("Tipo"), rps.e_Tipo);
        m_xml.writeEndElement();

        text(QStringLiteral("DataEmissao"), rps.e_DataEmissao);
        text(QStringLiteral("NaturezaOperacao"), QString::number(rps.NaturezaOperacao));
        text(QStringLiteral("OptanteSimplesNacional"), QString::number(rps.OptanteSimplesNacional));
        text(QStringLiteral("IncentivadorCultural"), QString::number(rps.IncentivadorCultural));
        text(QStringLiteral("Status"), QString::number(rps.Status));

        const TXMLRPSSERVICO& servico = rps.e_Servico;
        m_xml.writeStartElement(QStringLiteral("Servico"));
        m_xml.writeStartElement(QStringLiteral("Valores"));
        // The two amounts are converted to a decimal point here, the rate below is not, so
        // o_Aliquota must already hold a point, as in "0.05".
        text(QStringLiteral("ValorServicos"), trocarVirgulaPorPonto(servico.e_Valores.e_ValorServicos));
        text(QStringLiteral("IssRetido"), QString::number(servico.e_Valores.IssRetido));
        text(QStringLiteral("BaseCalculo"), trocarVirgulaPorPonto(servico.e_Valores.e_BaseCalculo));
        text(QStringLiteral("Aliquota"), servico.e_Valores.o_Aliquota);
        m_xml.writeEndElement();
        text(QStringLiteral("ItemListaServico"), servico.e_ItemListaServico);
        text(QStringLiteral("Discriminacao"), servico.e_Discriminacao);
        text(QStringLiteral("CodigoMunicipio"), servico.o_CodigoTributacaoMunicipio);
        m_xml.writeEndElement();

        m_xml.writeStartElement(QStringLiteral("Prestador"));
        text(QStringLiteral("Cnpj"), m_prestador.e_Cnpj);
        text(QStringLiteral("InscricaoMunicipal"), m_prestador.o_InscricaoMunicipal);
        m_xml.writeEndElement();

        if (rps.temTomador()) writeTomador(rps.e_Tomador);

        m_xml.writeEndElement();   // InfRps
        m_xml.writeEndElement();   // Rps
    }

    void writeTomador(const TXMLRPSTOMADOR& tomador)
    {
        m_xml.writeStartElement(QStringLiteral("Tomador"));
        m_xml.writeStartElement(QStringLiteral("IdentificacaoTomador"));
        m_xml.writeStartElement(QStringLiteral("CpfCnpj"));
        // The choice goes by the number of characters, so the document must arrive without
        // punctuation: 11 digits give Cpf, 14 give Cnpj.
        text(tomador.o_CpfCnpj.size() <= 11 ? QStringLiteral("Cpf") : QStringLiteral("Cnpj"), tomador.o_CpfCnpj);
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        text(QStringLiteral("RazaoSocial"), tomador.o_RazaoSocial);
        const TXMLRPSENDERECO& e = tomador.o_Endereco;
        m_xml.writeStartElement(QStringLiteral("Endereco"));
        text(QStringLiteral("Endereco"), e.o_Endereco);
        text(QStringLiteral("Numero"), e.o_Numero);
        text(QStringLiteral("Bairro"), e.o_Bairro);
        text(QStringLiteral("CodigoMunicipio"), e.o_CodigoMunicipio);
        text(QStringLiteral("Uf"), e.o_Uf);
        text(QStringLiteral("Cep"), e.o_Cep);
        m_xml.writeEndElement();
        m_xml.writeEndElement();   // Tomador
    }

    QXmlStreamWriter m_xml;
    const QString& m_namespace;
    const TXMLRPSPRESTADOR& m_prestador;
};

}  // namespace

// toStdString encodes as UTF-8, which message() relies on to restore the accents.
RpsBatchError::RpsBatchError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString trocarVirgulaPorPonto(const QString& texto)
{
    QString copia = texto;
    return copia.replace(QLatin1Char(','), QLatin1Char('.'));
}

// The marker is kept by reference and must outlive this object.
TXMLRPSLOTE::TXMLRPSLOTE(QString namespaceAddress, RpsBatchMarker& marker)
    : m_namespace(std::move(namespaceAddress)), m_marker(marker), m_clock(&QDateTime::currentDateTime)
{
}

// The function must be callable: criaXMLLoteRPS2 invokes it without a check when it builds the
// grouped receipt.
void TXMLRPSLOTE::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

// An empty function is allowed and turns the reporting off.
void TXMLRPSLOTE::setProgresso(std::function<void(int feitos, int total)> progresso)
{
    m_progresso = std::move(progresso);
}

QStringList TXMLRPSLOTE::criaXMLLoteRPS(const QString& Path_ArqXML, bool agrupaTomadorDesconhecido,
                                        int qtdeRPSLote, int numlote)
{
    // Checked in grouping mode too, although the size is not used there. Zero would otherwise
    // divide by zero below and keep the loop from advancing.
    if (qtdeRPSLote < 1) {
        throw RpsBatchError(QStringLiteral("A quantidade de RPS por lote deve ser maior que zero."));
    }
    // A view of the member, not a copy, so neither the progress callback nor the marker may change
    // e_ListaRPS during the run.
    const std::span<const TXMLRPS> all(e_ListaRPS);
    const std::size_t size = agrupaTomadorDesconhecido ? all.size() : static_cast<std::size_t>(qtdeRPSLote);
    // Drops four characters whatever they are, expecting ".xml"; a shorter path gives an empty
    // base.
    const QString base = Path_ArqXML.left(std::max<qsizetype>(0, Path_ArqXML.size() - 4));

    QStringList written;
    // Rounds up: 25 receipts at 10 per batch give (25 + 9) / 10 = 3 files of 10, 10 and 5, and
    // from numlote 7 they end in _L7, _L8 and _L9. An empty list is handled apart because grouping
    // then makes size zero.
    const int arquivos = all.empty() ? 0 : static_cast<int>((all.size() + size - 1) / size);
    if (m_progresso) m_progresso(0, arquivos);
    int numero = numlote;
    for (std::size_t first = 0; first < all.size(); first += size, ++numero) {
        const QString numLote = QString::number(numero);
        const QString fileName = base + QStringLiteral("_L") + numLote + QStringLiteral(".xml");
        criaXMLLoteRPS2(fileName, numLote, agrupaTomadorDesconhecido,
                        all.subspan(first, std::min(size, all.size() - first)));
        // Reached only once the batch is written and marked, since a failure leaves the loop as an
        // exception.
        written.append(fileName);
        if (m_progresso) m_progresso(static_cast<int>(written.size()), arquivos);
    }
    return written;
}

bool TXMLRPSLOTE::criaXMLLoteRPS2(const QString& Path_ArqXML, const QString& numLote,
                                  bool agrupaTomadorDesconhecido, std::span<const TXMLRPS> registros)
{
    // Comes first so that a bad amount is refused before the target file is touched.
    const BatchSummary summary = summarise(registros);

    std::vector<TXMLRPS> grouped;
    std::span<const TXMLRPS> listed = registros;
    int quantidade = summary.identified + summary.unidentified;
    // Receipts with a taker keep their order and the grouped one goes last. The count is taken
    // again from the new list, as the message must state what it really lists.
    if (agrupaTomadorDesconhecido) {
        for (const TXMLRPS& rps : registros) {
            if (rps.temTomador()) grouped.push_back(rps);
        }
        // Nothing to group: a receipt with no number and no amount would be refused.
        if (summary.unidentified > 0) grouped.push_back(groupedReceipt(summary, m_clock()));
        listed = grouped;
        quantidade = static_cast<int>(grouped.size());
    }

    // Written beside the target and renamed over it, so an old file is never lost half-way.
    QSaveFile file(Path_ArqXML);
    if (!file.open(QIODevice::WriteOnly)) {
        throw RpsBatchError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                .arg(Path_ArqXML, file.errorString()));
    }
    LoteDocument document(file, m_namespace, e_Prestador);
    document.write(numLote, quantidade, listed);
    // A write error skips commit, and the QSaveFile then discards its temporary file on
    // destruction, leaving the target as it was.
    if (document.hasError() || !file.commit()) {
        throw RpsBatchError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(Path_ArqXML, file.errorString()));
    }

    // Built from registros, not from the listed receipts, so that receipts merged into the grouped
    // one are marked as well: with 2 identified and 3 unidentified, the file lists 3 receipts but
    // 5 movements get the batch number.
    std::vector<RpsMovementKey> keys;
    keys.reserve(registros.size());
    for (const TXMLRPS& rps : registros) keys.push_back({rps.e_Numero, rps.e_Serie});
    // A file whose movements are not marked would be sent again with the next batch.
    const auto discard = [&](const QString& reason) {
        QFile::remove(Path_ArqXML);
        return RpsBatchError(QStringLiteral("Não foi possível registrar o lote %1 nos movimentos: %2")
                                 .arg(numLote, reason));
    };
    // Marking waits for the commit, so no movement carries the number of a file that failed to be
    // written. Whatever the marker throws, the file is removed and the caller sees an
    // RpsBatchError.
    try {
        m_marker.markBatch(numLote, keys);
    } catch (const std::exception& e) {
        throw discard(QString::fromUtf8(e.what()));
    } catch (...) {
        throw discard(QStringLiteral("erro desconhecido"));
    }
    return QFile::exists(Path_ArqXML);
}

}  // namespace qv
