#include "schema/un_up_0_6_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/currency/currency.h"
#include "platform/fb/error.h"
#include "schema/un_up_0_1_0.h"

#include <QStringList>
#include <QTime>

#include <array>

// Statement helper ----------------------------------------------------------------------------

TUpSQL::TUpSQL(TDBFuncoesFIB& db, std::function<void(const QString&)> addLog)
    : FDB(db), FAddLog(std::move(addLog))
{
}

bool TUpSQL::executar(const QString& sql, const TZTK_Conn::Params& params) const
{
    return executarSQL(FDB, FAddLog, sql, params);
}

bool TUpSQL::inserir(const QString& tabela, const TZTK_Conn::Params& valores) const
{
    QStringList colunas;
    QStringList parametros;
    for (const auto& [nome, valor] : valores) {
        colunas.append(nome);
        parametros.append(QLatin1Char(':') + nome);
    }
    return executar(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
                        + QStringLiteral(") values (") + parametros.join(QStringLiteral(", ")) + QStringLiteral(")"),
                    valores);
}

void TUpSQL::criarTabela(const QString& tabela, std::initializer_list<TUpCampo> campos) const
{
    FDB.addTable(tabela);
    adicionarCampos(tabela, campos);
}

void TUpSQL::adicionarCampos(const QString& tabela, std::initializer_list<TUpCampo> campos) const
{
    bool algumObrigatorio = false;
    for (const TUpCampo& campo : campos) algumObrigatorio = algumObrigatorio || campo.obrigatorio;
    const bool comLinhas = algumObrigatorio && temLinhas(tabela);
    for (const TUpCampo& campo : campos) {
        FDB.addField(tabela, campo.nome, campo.tipo, campo.tamanho, campo.obrigatorio && !comLinhas);
    }
}

void TUpSQL::exigirCampo(const QString& tabela, const QString& campo) const
{
    const std::optional<bool> anulavel =
        FDB.encontra(QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :TABELA"
                                    " and RDB$FIELD_NAME = :CAMPO and coalesce(RDB$NULL_FLAG, 0) = 0"),
                     {{QStringLiteral("TABELA"), tabela.toUpper()}, {QStringLiteral("CAMPO"), campo.toUpper()}}, FAddLog);
    if (!anulavel.value_or(false)) return;
    if (temLinhas(tabela, campo + QStringLiteral(" is null"))) return;
    executar(QStringLiteral("ALTER TABLE ") + tabela + QStringLiteral(" ALTER ") + campo + QStringLiteral(" SET NOT NULL"));
}

bool TUpSQL::temLinhas(const QString& tabela, const QString& filtro) const
{
    QString sql = QStringLiteral("select first 1 1 as X from ") + tabela;
    if (!filtro.isEmpty()) sql += QStringLiteral(" where ") + filtro;
    // A table the open batch made holds no row yet.
    if (const TLoteEsquema* lote = FDB.lote(); lote && lote->criouTabela(tabela)) return false;
    return FDB.encontra(sql).value_or(false);
}

QString upChaveFixa(int numero, QChar prefixo)
{
    return prefixo + QString::number(numero).rightJustified(24, QLatin1Char('0'));
}

// Step 0.6.0 -------------------------------------------------------------------------------

namespace {

const QString kEmpresaPadrao = QStringLiteral("0000000000000000000000001");

// One hour band of the first price list, as the step seeds it.
struct TFaixa {
    const char* descricao;
    int valor;
    QTime inicio;
    QTime fim;
    int categoria;
};

const std::array<TFaixa, 15> kFaixas = {{
    {"Até 5 Min - Tolerancia", 0, QTime(0, 0), QTime(0, 5), 1},
    {"Até 30 Min", 3, QTime(0, 5), QTime(0, 30), 1},
    {"De 30 Min até 1 Hr", 5, QTime(0, 30), QTime(1, 0), 1},
    {"De 1 hr até 1 Hr 30 Min", 7, QTime(1, 0), QTime(1, 30), 1},
    {"De 1 Hr 30 Min até 2 Hr", 9, QTime(1, 30), QTime(2, 0), 1},
    {"De 2 hr até 2 Hr 30 Min", 11, QTime(2, 0), QTime(2, 30), 1},
    {"De 2 Hr 30 Min até 3 Hr", 13, QTime(2, 30), QTime(3, 0), 1},
    {"Diaria de 6 Hr", 15, QTime(3, 0), QTime(6, 0), 1},
    {"Diaria de 9 Hr", 18, QTime(6, 0), QTime(9, 0), 1},
    {"Diaria de 12 Hr", 20, QTime(9, 0), QTime(15, 0), 1},
    {"Até 5 Min - Tolerancia", 0, QTime(0, 0), QTime(0, 5), 2},
    {"De 1 Hr", 2, QTime(0, 5), QTime(1, 0), 2},
    {"De 2 Hr", 4, QTime(1, 0), QTime(2, 0), 2},
    {"De 3 Hr", 6, QTime(2, 0), QTime(3, 0), 2},
    {"Diaria de 12 Hr", 8, QTime(3, 0), QTime(15, 0), 2},
}};

// Rows of a lookup keyed by i...nn: the key number and the description, FL_STATUS 0.
void inserirDescricoes(const TUpSQL& sql, const QString& tabela, const QString& coluna,
                       std::initializer_list<std::pair<int, const char*>> linhas)
{
    for (const auto& [numero, descricao] : linhas) {
        sql.inserir(tabela, {{QStringLiteral("HANDLE25"), upChaveFixa(numero)},
                             {coluna, QString::fromUtf8(descricao)},
                             {QStringLiteral("FL_STATUS"), 0}});
    }
}

// Old movements take the installation's company, unless it is still the default one.
void preencherEmpresa(const TUpSQL& sql, const QString& idEmpresa)
{
    if (idEmpresa.trimmed().isEmpty() || idEmpresa == kEmpresaPadrao) return;
    sql.executar(QStringLiteral("update VORAN_MOVTO set FK_EMPRESA = :FK_EMPRESA where FK_EMPRESA is null"),
                 {{QStringLiteral("FK_EMPRESA"), idEmpresa}});
}

void criarSituacoes(const TUpSQL& sql)
{
    sql.criarTabela(QStringLiteral("TIPO_SITUACAO"), {{QStringLiteral("DE_TIPO_SITUACAO"), ftString, 20, true},
                                                      {QStringLiteral("FL_STATUS"), ftInteger}});
    inserirDescricoes(sql, QStringLiteral("TIPO_SITUACAO"), QStringLiteral("DE_TIPO_SITUACAO"), {{1, "BÁSICA"}});

    sql.criarTabela(QStringLiteral("SITUACAO"), {{QStringLiteral("DE_SITUACAO"), ftString, 10, true},
                                                 {QStringLiteral("FK_TIPO_SITUACAO"), ftString, 25, true},
                                                 {QStringLiteral("FL_STATUS"), ftInteger}});
    const std::array<const char*, 4> situacoes = {"ATIVA", "INATIVA", "CANCELADO", "FECHADO"};
    for (int i = 0; i < int(situacoes.size()); ++i) {
        sql.inserir(QStringLiteral("SITUACAO"), {{QStringLiteral("HANDLE25"), upChaveFixa(i + 1)},
                                                 {QStringLiteral("DE_SITUACAO"), situacoes[i]},
                                                 {QStringLiteral("FK_TIPO_SITUACAO"), upChaveFixa(1)},
                                                 {QStringLiteral("FL_STATUS"), 0}});
    }
}

void criarMovimentoECategorias(const TUpSQL& sql)
{
    sql.criarTabela(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("DE_PLACA"), ftString, 8, true},
                                                    {QStringLiteral("DH_ENTRADA"), ftDateTime, 0, true},
                                                    {QStringLiteral("DH_SAIDA"), ftDateTime}});
    sql.criarTabela(QStringLiteral("VORAN_CATEGORIA"), {{QStringLiteral("DE_CATEGORIA"), ftString, 30, true},
                                                        {QStringLiteral("FL_STATUS"), ftInteger}});
    inserirDescricoes(sql, QStringLiteral("VORAN_CATEGORIA"), QStringLiteral("DE_CATEGORIA"),
                      {{1, "ROTATIVO CARRO"}, {2, "ROTARIVO MOTO"}, {3, "ROTATIVO CAMINHONETE"}});
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_CATEGORIA"), ftString, 25}});
}

// Until step 0.9.5 VORAN_TABELAPRECO holds the hour bands of a category.
void criarFaixas(const TUpSQL& sql)
{
    sql.criarTabela(QStringLiteral("VORAN_TABELAPRECO"), {{QStringLiteral("DE_TABELAPRECO"), ftString, 30, true},
                                                          {QStringLiteral("VL_TABELAPRECO"), ftCurrency, 0, true},
                                                          {QStringLiteral("HR_INICIO"), ftTime, 0, true},
                                                          {QStringLiteral("HR_FIM"), ftTime, 0, true},
                                                          {QStringLiteral("FK_CATEGORIA"), ftString, 25},
                                                          {QStringLiteral("FL_STATUS"), ftInteger}});
    for (int i = 0; i < int(kFaixas.size()); ++i) {
        const TFaixa& faixa = kFaixas[i];
        sql.inserir(QStringLiteral("VORAN_TABELAPRECO"),
                    {{QStringLiteral("HANDLE25"), upChaveFixa(i + 1)},
                     {QStringLiteral("DE_TABELAPRECO"), QString::fromUtf8(faixa.descricao)},
                     {QStringLiteral("VL_TABELAPRECO"), qv::Currency::fromInt(faixa.valor)},
                     {QStringLiteral("HR_INICIO"), faixa.inicio},
                     {QStringLiteral("HR_FIM"), faixa.fim},
                     {QStringLiteral("FK_CATEGORIA"), upChaveFixa(faixa.categoria)},
                     {QStringLiteral("FL_STATUS"), 0}});
    }
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_TABELAPRECO"), ftString, 25},
                                                        {QStringLiteral("VL_PAGO"), ftCurrency}});
}

void criarConvenios(const TUpSQL& sql)
{
    sql.criarTabela(QStringLiteral("VORAN_FORMARECCONV"), {{QStringLiteral("DE_FORMARECCONV"), ftString, 30, true},
                                                           {QStringLiteral("FL_STATUS"), ftInteger}});
    inserirDescricoes(sql, QStringLiteral("VORAN_FORMARECCONV"), QStringLiteral("DE_FORMARECCONV"),
                      {{1, "CLIENTE PAGA"}, {2, "CONVENIADO PAGA"}});
    sql.criarTabela(QStringLiteral("VORAN_CONVENIO"), {{QStringLiteral("DE_CONVENIO"), ftString, 30, true},
                                                       {QStringLiteral("NU_CONVENIO"), ftInteger, 0, true},
                                                       {QStringLiteral("FL_STATUS"), ftInteger},
                                                       {QStringLiteral("FK_FORMARECCONV"), ftString, 25, true},
                                                       {QStringLiteral("FK_ENTIDADE"), ftString, 25, true}});
    sql.criarTabela(QStringLiteral("VORAN_CONVENIOTABPRECO"), {{QStringLiteral("FK_TABELAPRECO"), ftString, 25, true},
                                                               {QStringLiteral("FK_CONVENIO"), ftString, 25, true},
                                                               {QStringLiteral("VL_CONVENIO"), ftCurrency, 0, true},
                                                               {QStringLiteral("FL_STATUS"), ftInteger}});
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("VL_DESCCONVENIO"), ftCurrency},
                                                        {QStringLiteral("VL_DESCONTO"), ftCurrency},
                                                        {QStringLiteral("VL_CONVENIO"), ftCurrency},
                                                        {QStringLiteral("VL_TABELAPRECO"), ftCurrency},
                                                        {QStringLiteral("VL_TOTAL"), ftCurrency},
                                                        {QStringLiteral("FK_CONVENIO"), ftString, 25},
                                                        {QStringLiteral("FK_SITUACAO"), ftString, 25, true}});
    sql.criarTabela(QStringLiteral("VORAN_CONVENIORECEBER"), {{QStringLiteral("VL_RECEBER"), ftCurrency, 0, true},
                                                              {QStringLiteral("FK_MOVTO"), ftString, 35, true},
                                                              {QStringLiteral("FK_SITUACAO"), ftString, 25, true},
                                                              {QStringLiteral("FL_STATUS"), ftInteger}});
    sql.adicionarCampos(QStringLiteral("VORAN_CONVENIO"), {{QStringLiteral("TX_OBSERVACAO"), ftString, 1000}});
}

void criarContratos(const TUpSQL& sql, const QString& idEmpresa)
{
    // Only a SITUACAO made by an older release carries this key.
    sql.db().dropForeignKey(QStringLiteral("FK_TIPO_SITUACAO"), QStringLiteral("SITUACAO"));
    // CONTRATO is created at the end of the step, so on a new database this is refused.
    sql.adicionarCampos(QStringLiteral("CONTRATO"), {{QStringLiteral("TX_OBSERVACAO"), ftString, 5000}});
    sql.criarTabela(QStringLiteral("VORAN_CONTRATO"), {{QStringLiteral("FK_CONTRATO"), ftString, 25, true},
                                                       {QStringLiteral("FL_STATUS"), ftInteger}});
    sql.criarTabela(QStringLiteral("VORAN_CONTRATO_VEICULO"),
                    {{QStringLiteral("DE_PLACA"), ftString, 7, true},
                     {QStringLiteral("DT_INICIO"), ftDateTime, 0, true},
                     {QStringLiteral("FL_STATUS"), ftInteger},
                     {QStringLiteral("FK_CONTRATO"), ftString, 25, true},
                     {QStringLiteral("VL_CONTRATO_VEICULO"), ftCurrency, 0, true},
                     {QStringLiteral("FK_CATEGORIA"), ftString, 25, true}});
    inserirDescricoes(sql, QStringLiteral("TIPO_SITUACAO"), QStringLiteral("DE_TIPO_SITUACAO"),
                      {{2, "CONTRATO"}, {3, "VORAN_CONTRATO_VEICULO"}});
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_EMPRESA"), ftString, 25, true},
                                                        {QStringLiteral("FK_CONTRATO_VEICULO"), ftString, 25}});
    preencherEmpresa(sql, idEmpresa);
    sql.adicionarCampos(QStringLiteral("VORAN_CONTRATO_VEICULO"), {{QStringLiteral("TX_OBSERVACAO"), ftString, 500}});
    sql.adicionarCampos(QStringLiteral("VORAN_TABELAPRECO"), {{QStringLiteral("FK_TABELAPRECOPAI"), ftString, 25},
                                                              {QStringLiteral("FK_EMPRESA"), ftString, 25}});
    preencherEmpresa(sql, idEmpresa);
    sql.exigirCampo(QStringLiteral("VORAN_MOVTO"), QStringLiteral("FK_EMPRESA"));
    sql.criarTabela(QStringLiteral("CONTRATO"), {{QStringLiteral("DT_INICIO"), ftDateTime, 0, true},
                                                 {QStringLiteral("DH_EMISSAO"), ftDateTime, 0, true},
                                                 {QStringLiteral("VL_CONTRATO"), ftCurrency, 0, true},
                                                 {QStringLiteral("FL_STATUS"), ftInteger},
                                                 {QStringLiteral("FK_ENTIDADE"), ftString, 25, true}});
}

}  // namespace

bool TUp_0_6_0::execute()
{
    return guarded(QStringLiteral("0.6.0"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        db().addTable(QStringLiteral("VERSAODB"), false, false);
        sql.adicionarCampos(QStringLiteral("VERSAODB"), {{QStringLiteral("NU_VERSAODB"), ftString, 10, true}});
        // The framework's first tables, for databases older than the framework builder.
        TUp_0_1_0 framework(ctx());
        framework.contadores();
        framework.tabelaParametros();
        framework.cadastros();
        criarSituacoes(sql);
        criarMovimentoECategorias(sql);
        criarFaixas(sql);
        criarConvenios(sql);
        criarContratos(sql, ctx().idEmpresa());
        return true;
    });
}
