#pragma once
// Batches of provisional service receipts (RPS) for the municipal NFS-e: the object model
// of an "EnviarLoteRpsEnvio" message and the writer that splits the receipts into batch
// files and marks each parking movement with the number of the batch that carries it.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace qv {

// "e_" marks what the message treats as required, "o_" what it treats as optional; the
// writer checks neither. Amounts are texts with the decimal comma, as the caller types them.

struct TXMLRPSCONTATO {
    QString o_Telefone;
    QString o_Email;
};

struct TXMLRPSENDERECO {
    QString o_Endereco;
    QString o_Numero;
    QString o_Complemento;
    QString o_Bairro;
    QString o_CodigoMunicipio;
    QString o_Uf;
    QString o_Cep;
};

struct TXMLRPSCONSTRUCAOCIVIL {
    QString e_CodigoObra;
    QString e_Art;
};

struct TXMLRPSVALORES {
    QString e_ValorServicos;
    QString e_BaseCalculo;
    QString o_Aliquota;
    QString o_ValorDeducoes;
    QString o_ValorPis;
    QString o_ValorCofins;
    QString o_ValorInss;
    QString o_ValorIr;
    QString o_ValorCsll;
    QString o_ValorIss;
    QString o_ValorIssRetido;
    QString o_OutrasRetencoes;
    QString o_ValorLiquidoNfse;
    QString o_DescontoCondicionado;
    QString o_DescontoIncondicionado;
    quint8 IssRetido = 2;
};

struct TXMLRPSSERVICO {
    QString e_Discriminacao = QStringLiteral("Prestacao de Servicos de Estacionamento");
    QString o_CodigoCnae = QStringLiteral("5223-1");
    QString e_ItemListaServico = QStringLiteral("1101");
    // The message's CodigoMunicipio.
    QString o_CodigoTributacaoMunicipio = QStringLiteral("4106902");
    TXMLRPSVALORES e_Valores;
};

struct TXMLRPSPRESTADOR {
    QString e_Cnpj;
    QString o_InscricaoMunicipal;
    QString e_RazaoSocial;
    QString o_NomeFantasia;
    TXMLRPSENDERECO e_Endereco;
    TXMLRPSCONTATO o_Contato;
};

struct TXMLRPSTOMADOR {
    // Empty for a driver who gave no CPF/CNPJ: the receipt is then unidentified.
    QString o_CpfCnpj;
    QString o_RazaoSocial;
    QString o_InscricaoMunicipal;
    TXMLRPSENDERECO o_Endereco;
    TXMLRPSCONTATO Contato;
};

struct TXMLRPS {
    QString e_Numero;
    QString e_Serie;
    QString e_Tipo;
    QString e_DataEmissao;
    QString e_InfRps_id;
    QString e_Rps_xmlns;
    TXMLRPSPRESTADOR e_Prestador;   // not written: the batch's provider stands for it
    TXMLRPSSERVICO e_Servico;
    TXMLRPSTOMADOR e_Tomador;
    std::shared_ptr<const TXMLRPS> o_RPSSubstituido;
    TXMLRPSCONSTRUCAOCIVIL o_ConstrucaoCivil;
    quint8 Status = 1;
    quint8 NaturezaOperacao = 1;
    quint8 IncentivadorCultural = 2;
    quint8 OptanteSimplesNacional = 0;
    quint8 RegimeEspecialTributacao = 2;   // kept in the model, never written

    bool temTomador() const { return !e_Tomador.o_CpfCnpj.isEmpty(); }
};

// Identifies the parking movement that issued a receipt (VORAN_MOVTO.NU_RPS, NU_SERIERPS).
struct RpsMovementKey {
    QString numero;
    QString serie;
    friend bool operator==(const RpsMovementKey&, const RpsMovementKey&) = default;
};

// Writes VORAN_MOVTO.NU_LOTERPS for the movements of one batch file. An implementation marks
// all of them in one transaction (one parameterised UPDATE per movement) and commits, or
// rolls everything back and throws.
class RpsBatchMarker {
public:
    virtual ~RpsBatchMarker() = default;
    virtual void markBatch(const QString& batchNumber, const std::vector<RpsMovementKey>& movements) = 0;
};

// Any failure of a batch: bad input, the file, or the marking. The text is for the user.
class RpsBatchError : public std::runtime_error {
public:
    explicit RpsBatchError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Every comma turned into a point.
QString trocarVirgulaPorPonto(const QString& texto);

// The batch: the receipts, the provider that stands for every receipt's provider, and the
// writer. The namespace address is the installation's ".../iss/nfse.xsd" setting.
class TXMLRPSLOTE {
public:
    TXMLRPSLOTE(QString namespaceAddress, RpsBatchMarker& marker);

    QString e_LoteRps_id;
    QString e_NumeroLote;
    QString e_QuantidadeRps;
    std::vector<TXMLRPS> e_ListaRPS;
    TXMLRPSPRESTADOR e_Prestador;

    // Splits e_ListaRPS into batches of at most qtdeRPSLote receipts (all in one batch when
    // grouping), numbered from numlote, and writes "<Path_ArqXML less 4 chars>_L<n>.xml" for
    // each. Answers the files written. Stops at the first failing batch and throws; the
    // batches before it stay written and marked.
    QStringList criaXMLLoteRPS(const QString& Path_ArqXML, bool agrupaTomadorDesconhecido,
                               int qtdeRPSLote, int numlote);

    // Writes one batch file (replacing any file of that name), then marks its movements with
    // numLote; when the marking fails the file is removed. Throws RpsBatchError on any failure,
    // otherwise answers whether the file exists.
    bool criaXMLLoteRPS2(const QString& Path_ArqXML, const QString& numLote,
                         bool agrupaTomadorDesconhecido, std::span<const TXMLRPS> registros);

    // The clock that dates the grouped receipt; the local time by default.
    void setClock(std::function<QDateTime()> clock);
    // Told (files written, files of the run) before the first file and after each one.
    void setProgresso(std::function<void(int feitos, int total)> progresso);

private:
    QString m_namespace;
    RpsBatchMarker& m_marker;
    std::function<QDateTime()> m_clock;
    std::function<void(int, int)> m_progresso;
};

}  // namespace qv
