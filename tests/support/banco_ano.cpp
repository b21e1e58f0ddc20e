/*
 * Fills a database that has no movements yet with a repeatable stretch of car-park business, and
 * refreshes index statistics on request. The C++ side reserves key ranges and picks seeds, while
 * the bulk of the rows is written by PSQL blocks that run inside the server, their text assembled
 * here from shared snippets. GeradorBancoAno runs its stages in a fixed order, because later
 * blocks find people, contracts and registers by arithmetic on the base numbers that earlier
 * stages left in its fields. Stages commit in transactions of their own, so a failure part way
 * leaves the finished ones in place.
 */
#include "tests/support/banco_ano.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/schema_fixture.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv::test {

namespace {

using qv::fb::Params;
using qv::fb::Value;

// Keys the schema seeds and the programs write as constants.
const QString kTabelaCarro = QStringLiteral("i000000000000000000000001");
const QString kTabelaMoto = QStringLiteral("i000000000000000000000002");
const QString kEmpresa = QStringLiteral("i000000000000000000000001");
const QString kMovtoAberto = QStringLiteral("i000000000000000000000001");
const QString kMovtoFechado = QStringLiteral("i000000000000000000000004");
const QString kCartaoContratoAtivo = QStringLiteral("I000000000000000000000001");
const QString kConveniadoPaga = QStringLiteral("i000000000000000000000002");
// Written as the account of every band in the agreement's price table, in place of the account the
// copied car band had.
constexpr int kContaConvenioPos = 9;
constexpr int kContaMensal24h = 5;
// Given to the agreement's price table only. The car and motorcycle tables already name a product
// of their own, which the closed-stay block reads from VORAN_TABELAPRECO.
constexpr int kProdutoRotativo = 1;
// The contract block writes the same 5 as a literal for every seventh contract, so the two must
// change together.
constexpr int kProdutoMensalPos = 5;
// Days written in one transaction by porDias. The value sets more than the commit rhythm: each run
// of days starts from a seed of its own, so another size gives other draws.
constexpr int kDiasDeChunk = 30;
// People written in one transaction. As with the days, each chunk has its own seed, so changing
// the size changes the people that come out.
constexpr int kPessoasPorChunk = 5000;

// A deterministic draw of 0..9999 into r (PSQL: "SORTEIO;"), and the Mercosul plate of the
// number in pl into placa ("PLACA;"), each plate number giving one plate.
const QString kSorteio = QStringLiteral(
    "semente = mod(semente * 1103515245 + 12345, 2147483648); r = mod(semente / 128, 10000);");
// 4569760 is 26 * 26 * 26 * 10 * 26, and 7919 shares no factor with it, so numbers below 4569760
// each get a different q. The parts of q become three letters, a digit and a letter, followed by
// two digits that mix pl and q. For pl = 1, q is 7919: 15, 18 and 11 give P, S and L, then come 0
// and A, and mod(37 + 7919, 100) is 56, which makes PSL0A56.
const QString kPlaca = QStringLiteral(
    "q = mod(pl * 7919, 4569760); "
    "placa = ascii_char(65 + mod(q, 26)) || ascii_char(65 + mod(q / 26, 26)) || ascii_char(65 + mod(q / 676, 26)) "
    "|| mod(q / 17576, 10) || ascii_char(65 + mod(q / 175760, 26)) || lpad(mod(pl * 37 + q, 100), 2, '0');");

// HANDLE25 counters of a block: each (variable, table) read at the block's start and written
// back at its end.
using Contadores = std::initializer_list<std::pair<const char*, const char*>>;

// Gives PSQL text, not values: one select for each pair, to be pasted at the head of a block that
// declares the variables and has a PREFIXO parameter. The max() is there for tables without a
// counter row yet. An aggregate always answers one row, so coalesce turns it into 0; a plain
// select would find nothing, leave the variable null and make every key built from it null.
QString lerContadores(Contadores contadores)
{
    QString sql;
    for (const auto& [var, tabela] : contadores) {
        // The two-argument arg() fills both places in one pass, so it does not matter that %2
        // comes first in the text. The names go in unescaped and therefore have to be constants of
        // this file.
        sql += QStringLiteral("select coalesce(max(NU_ULTIMO_ID), 0) from CONTADOR where CD_IDENTIFICADOR = :PREFIXO "
                              "and NM_TABELA = '%2' into :%1;")
                   .arg(QLatin1String(var), QLatin1String(tabela));
    }
    return sql;
}

// Counterpart of lerContadores, for the end of the same block and with the same pairs. A pair that
// is read but not written back would leave the counter behind the rows, and the next block would
// build keys that already exist. "update or insert" covers tables whose counter row is missing.
QString gravarContadores(Contadores contadores)
{
    QString sql;
    for (const auto& [var, tabela] : contadores) {
        sql += QStringLiteral("update or insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) "
                              "values (:PREFIXO, '%2', :%1) matching (CD_IDENTIFICADOR, NM_TABELA);")
                   .arg(QLatin1String(var), QLatin1String(tabela));
    }
    return sql;
}

// The rows the people form writes beside each person.
const Contadores kContadoresPessoa = {
    {"c_fis", "ENTIDADEFISICA"}, {"c_jur", "ENTIDADEJURIDICA"}, {"c_conj", "ENTIDADECONJUGE"},
    {"c_trab", "LOCALTRABALHOENTIDADE"}, {"c_tipo", "ENTIDADETIPO"}, {"c_tel", "TELEFONEENTIDADE"},
    {"c_end", "ENTIDADEENDERECO"}, {"c_mail", "EMAILENTIDADE"}};

// The person of contract number k (1-based): every sixth person or so, each once.
QString pessoaDoContrato(const char* k)
{
    // Steps of six plus an offset of 0 to 4 can never meet, so no person gets two contracts: k =
    // 1, 2, 3, 4, 5, 6 gives persons 2, 9, 16, 23, 25, 32. For N contracts the highest person is
    // at most 6 * N - 1, which the constructor's check on the number of people covers. The outer
    // parentheses let the text follow a "+" in the blocks. Contracts and cash entries both use it,
    // so an entry names the holder of its contract.
    return QStringLiteral("(1 + (%1 - 1) * 6 + mod(%1, 5))").arg(QLatin1String(k));
}

// Expands the two macros of the PSQL texts. A block using SORTEIO must declare semente and r; one
// using PLACA must declare pl, q and placa. Both expand to several statements, so neither can be
// the lone body of an "if" without begin and end. Being built when the program starts, the block
// texts also rely on the snippets standing above them in this file.
QString bloco(QString sql)
{
    // The draw multiplies the seed, adds a constant and keeps the remainder by 2^31; the product
    // stays below 2.4e18 and so fits a bigint. Dividing by 128 drops the low bits, which repeat
    // quickly in this kind of generator. A seed of 31 becomes 1996730220, and r is mod(15599454,
    // 10000) = 9454.
    sql.replace(QStringLiteral("SORTEIO;"), kSorteio);
    // The match is case-sensitive and takes in the semicolon, so the variable placa, the column
    // DE_PLACA and the literal 'SEMPLACA' stay untouched.
    sql.replace(QStringLiteral("PLACA;"), kPlaca);
    return sql;
}

// Fixed-width items of a list, for PSQL's substring.
QString larguraFixa(const QStringList& itens, int largura)
{
    // PSQL has no arrays, so a list travels as one string in which item i (from 0) starts at i *
    // largura + 1. With a width of 10, ANA is item 2 and starts at character 21. The blocks trim
    // the padding off again. Longer items are cut to the width, since a single overlong one would
    // shift all that follow.
    QString s;
    for (const QString& i : itens) s += i.leftJustified(largura, QLatin1Char(' '), true);
    return s;
}

// The blocks draw from this list with mod(r, 50) and a step of 10, so it must keep 50 items of at
// most 10 characters. The same names also serve as second names and in street names. They go into
// e-mail addresses in lower case, which is a reason to keep them free of accents and spaces.
const QStringList kNomes = {
    u"MARIA"_s,    u"JOSE"_s,     u"ANA"_s,      u"JOAO"_s,      u"ANTONIO"_s,  u"FRANCISCA"_s, u"CARLOS"_s,
    u"PAULO"_s,    u"PEDRO"_s,    u"LUCAS"_s,    u"LUIZ"_s,      u"MARCOS"_s,   u"LUIS"_s,      u"GABRIEL"_s,
    u"RAFAEL"_s,   u"DANIEL"_s,   u"MARCELO"_s,  u"BRUNO"_s,     u"EDUARDO"_s,  u"FELIPE"_s,    u"RAIMUNDO"_s,
    u"RODRIGO"_s,  u"MANOEL"_s,   u"MATEUS"_s,   u"ANDRE"_s,     u"FERNANDO"_s, u"FABIO"_s,     u"LEONARDO"_s,
    u"GUSTAVO"_s,  u"ANTONIA"_s,  u"ADRIANA"_s,  u"JULIANA"_s,   u"MARCIA"_s,   u"FERNANDA"_s,  u"PATRICIA"_s,
    u"ALINE"_s,    u"SANDRA"_s,   u"CAMILA"_s,   u"AMANDA"_s,    u"BRUNA"_s,    u"JESSICA"_s,   u"LETICIA"_s,
    u"JULIA"_s,    u"LUCIANA"_s,  u"VANESSA"_s,  u"MARIANA"_s,   u"GABRIELA"_s, u"VERA"_s,      u"VITORIA"_s,
    u"LARISSA"_s};
// Read with mod(r, 40) and a step of 12, so 40 items of at most 12 characters. Padded, the list
// takes 480 of the 1000 characters that the block's parameter holds.
const QStringList kSobrenomes = {
    u"SILVA"_s,     u"SANTOS"_s,    u"OLIVEIRA"_s, u"SOUZA"_s,    u"RODRIGUES"_s,  u"FERREIRA"_s, u"ALVES"_s,
    u"PEREIRA"_s,   u"LIMA"_s,      u"GOMES"_s,    u"COSTA"_s,    u"RIBEIRO"_s,    u"MARTINS"_s,  u"CARVALHO"_s,
    u"ALMEIDA"_s,   u"LOPES"_s,     u"SOARES"_s,   u"FERNANDES"_s, u"VIEIRA"_s,    u"BARBOSA"_s,  u"ROCHA"_s,
    u"DIAS"_s,      u"NASCIMENTO"_s, u"ANDRADE"_s, u"MOREIRA"_s,  u"NUNES"_s,      u"MARQUES"_s,  u"MACHADO"_s,
    u"MENDES"_s,    u"FREITAS"_s,   u"CARDOSO"_s,  u"RAMOS"_s,    u"GONCALVES"_s,  u"SANTANA"_s,  u"TEIXEIRA"_s,
    u"ARAUJO"_s,    u"PINTO"_s,     u"CAMPOS"_s,   u"CORREIA"_s,  u"MONTEIRO"_s};
// Read with mod(r, 14) and a step of 14: 14 items of at most 14 characters. A company's name is
// one of these, a surname and a suffix such as LTDA.
const QStringList kRamos = {u"PADARIA"_s,      u"FARMACIA"_s,  u"AUTO PECAS"_s,   u"COMERCIAL"_s,   u"DISTRIBUIDORA"_s,
                            u"CONSTRUTORA"_s,  u"CLINICA"_s,   u"ESCRITORIO"_s,   u"TRANSPORTES"_s, u"SUPERMERCADO"_s,
                            u"RESTAURANTE"_s,  u"LOJA"_s,      u"CONTABILIDADE"_s, u"IMOBILIARIA"_s};
// Read with mod(r / 7, 16) and a step of 20, so 16 items of at most 20 characters. The same draw
// also picks the street and the house number.
const QStringList kBairros = {u"CENTRO"_s,   u"JARDIM PAULISTA"_s, u"VILA MARIANA"_s, u"MOOCA"_s,     u"PINHEIROS"_s,
                              u"SANTANA"_s,  u"TATUAPE"_s,         u"LAPA"_s,         u"IPIRANGA"_s,  u"BELA VISTA"_s,
                              u"LIBERDADE"_s, u"BUTANTA"_s,        u"SAUDE"_s,        u"PERDIZES"_s,  u"CAMBUCI"_s,
                              u"BRAS"_s};
// Read with mod(r / 3, 10) and a step of 30 by the cash-entry block: 10 items of at most 30
// characters.
const QStringList kDespesas = {u"COMPRA MATERIAL DE LIMPEZA"_s, u"VALE TRANSPORTE"_s,      u"LANCHE FUNCIONARIOS"_s,
                               u"MANUTENCAO CANCELA"_s,         u"CONTA DE AGUA"_s,        u"CONTA DE LUZ"_s,
                               u"BOBINAS IMPRESSORA"_s,         u"TROCO RETIRADO P/ BANCO"_s, u"DESPESA CORREIOS"_s,
                               u"MATERIAL DE ESCRITORIO"_s};

// People -------------------------------------------------------------------------------------------

// One person as the people form saves it: the person, its four dependents, its kinds, and some
// phones, addresses and e-mails as their dialogs save them.
const QString kSqlPessoas = bloco(QStringLiteral(
    "execute block (PREFIXO varchar(15) = :PREFIXO, PRIMEIRO integer = :PRIMEIRO, N integer = :N, "
    "E0 integer = :E0, I0 bigint = :I0, SEMENTE0 bigint = :SEMENTE, NOMES varchar(1000) = :NOMES, "
    "SOBRENOMES varchar(1000) = :SOBRENOMES, RAMOS varchar(500) = :RAMOS, BAIRROS varchar(500) = :BAIRROS, "
    "FISICA varchar(25) = :FISICA, JURIDICA varchar(25) = :JURIDICA, CLIENTE varchar(25) = :CLIENTE, "
    "FORNECEDOR varchar(25) = :FORNECEDOR, CELULAR varchar(25) = :CELULAR, TIPOEMAIL varchar(25) = :TIPOEMAIL, "
    "UF varchar(25) = :UF, HOJE date = :HOJE) "
    "as "
    "declare i integer; declare semente bigint; declare r integer; declare pj smallint; declare h char(25); "
    "declare nome varchar(100); declare prenome varchar(20); declare sobrenome varchar(20); "
    "declare doc varchar(14); declare k integer; declare soma integer; declare d integer; declare nascido date; "
    "declare c_fis integer; declare c_jur integer; declare c_conj integer; declare c_trab integer; "
    "declare c_tipo integer; declare c_tel integer; declare c_end integer; declare c_mail integer; "
    "begin "
    "  semente = SEMENTE0; i = PRIMEIRO; ")
    + lerContadores(kContadoresPessoa)
    + QStringLiteral(
        "  while (i < PRIMEIRO + N) do begin "
        "    i = i + 1; "
        "    h = PREFIXO || lpad(E0 + i, 10, '0'); "
        "    SORTEIO; pj = iif(r < 800, 1, 0); "
        "    SORTEIO; sobrenome = trim(substring(SOBRENOMES from mod(r, 40) * 12 + 1 for 12)); "
        "    if (pj = 1) then begin "
        "      SORTEIO; nome = trim(substring(RAMOS from mod(r, 14) * 14 + 1 for 14)) || ' ' || sobrenome; "
        "      SORTEIO; nome = nome || ' ' || trim(substring('LTDA  ME    EIRELIS/A   ' from mod(r, 4) * 6 + 1 for 6)); "
        "      prenome = 'contato'; "
        "    end else begin "
        "      SORTEIO; prenome = trim(substring(NOMES from mod(r, 50) * 10 + 1 for 10)); nome = prenome; "
        "      SORTEIO; if (r < 2000) then nome = nome || ' ' || trim(substring(NOMES from mod(r, 50) * 10 + 1 for 10)); "
        "      SORTEIO; if (r < 3000) then nome = nome || ' ' || trim(substring('DA DOSDE ' from mod(r, 3) * 3 + 1 for 3)); "
        "      SORTEIO; nome = nome || ' ' || trim(substring(SOBRENOMES from mod(r, 40) * 12 + 1 for 12)) || ' ' || sobrenome; "
        "    end "
        "    insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
        "      values (:h, :I0 + :i, :nome, 0, iif(:pj = 1, :JURIDICA, :FISICA)); "
        "    doc = null; nascido = null; "
        "    SORTEIO; "
        "    if (pj = 0 and r < 7500) then begin "
        "      SORTEIO; doc = lpad(r, 4, '0'); SORTEIO; doc = doc || lpad(r, 4, '0') || mod(r, 10); "
        "      k = 1; soma = 0; while (k <= 9) do begin soma = soma + cast(substring(doc from k for 1) as integer) * (11 - k); k = k + 1; end "
        "      d = mod(soma * 10, 11); if (d = 10) then d = 0; doc = doc || d; "
        "      k = 1; soma = 0; while (k <= 10) do begin soma = soma + cast(substring(doc from k for 1) as integer) * (12 - k); k = k + 1; end "
        "      d = mod(soma * 10, 11); if (d = 10) then d = 0; doc = doc || d; "
        "      SORTEIO; nascido = dateadd(-(6570 + mod(r * 7, 18000)) day to HOJE); "
        "    end else if (pj = 1) then begin "
        "      SORTEIO; doc = lpad(r, 4, '0'); SORTEIO; doc = doc || lpad(r, 4, '0') || '0001'; "
        "      k = 1; soma = 0; while (k <= 12) do begin "
        "        soma = soma + cast(substring(doc from k for 1) as integer) * iif(k <= 4, 6 - k, 14 - k); k = k + 1; end "
        "      d = mod(soma, 11); doc = doc || iif(d < 2, 0, 11 - d); "
        "      k = 1; soma = 0; while (k <= 13) do begin "
        "        soma = soma + cast(substring(doc from k for 1) as integer) * iif(k <= 5, 7 - k, 15 - k); k = k + 1; end "
        "      d = mod(soma, 11); doc = doc || iif(d < 2, 0, 11 - d); "
        "    end "
        "    c_fis = c_fis + 1; "
        "    insert into ENTIDADEFISICA (HANDLE25, FK_ENTIDADE, FL_STATUS, NU_CPF, DT_NASCIMENTO) "
        "      values (:PREFIXO || lpad(:c_fis, 10, '0'), :h, 0, iif(:pj = 0, :doc, null), :nascido); "
        "    c_jur = c_jur + 1; "
        "    insert into ENTIDADEJURIDICA (HANDLE25, FK_ENTIDADE, FL_STATUS, DE_CNPJ) "
        "      values (:PREFIXO || lpad(:c_jur, 10, '0'), :h, 0, iif(:pj = 1, :doc, null)); "
        "    c_conj = c_conj + 1; "
        "    insert into ENTIDADECONJUGE (HANDLE25, FK_ENTIDADE, FL_STATUS) values (:PREFIXO || lpad(:c_conj, 10, '0'), :h, 0); "
        "    c_trab = c_trab + 1; "
        "    insert into LOCALTRABALHOENTIDADE (HANDLE25, FK_ENTIDADE, FL_STATUS) values (:PREFIXO || lpad(:c_trab, 10, '0'), :h, 0); "
        "    c_tipo = c_tipo + 1; "
        "    insert into ENTIDADETIPO (HANDLE25, FK_ENTIDADE, FK_TIPOENTIDADE, FL_STATUS) "
        "      values (:PREFIXO || lpad(:c_tipo, 10, '0'), :h, :CLIENTE, 0); "
        "    SORTEIO; "
        "    if (pj = 1 and r < 3000) then begin "
        "      c_tipo = c_tipo + 1; "
        "      insert into ENTIDADETIPO (HANDLE25, FK_ENTIDADE, FK_TIPOENTIDADE, FL_STATUS) "
        "        values (:PREFIXO || lpad(:c_tipo, 10, '0'), :h, :FORNECEDOR, 0); "
        "    end "
        "    SORTEIO; "
        "    if (r < 6000) then begin "
        "      c_tel = c_tel + 1; SORTEIO; "
        "      insert into TELEFONEENTIDADE (HANDLE25, NU_DDD, NU_TELEFONEENTIDADE, FK_TIPOTELEFONE, FK_ENTIDADE, FL_STATUS) "
        "        values (:PREFIXO || lpad(:c_tel, 10, '0'), '11', '9' || lpad(mod(:semente, 100000000), 8, '0'), :CELULAR, :h, 0); "
        "    end "
        "    SORTEIO; "
        "    if (r < 5000) then begin "
        "      c_end = c_end + 1; SORTEIO; "
        "      insert into ENTIDADEENDERECO (HANDLE25, FK_ENTIDADE, DE_LOGRADOURO, DE_COMPLEMENTO, DE_BAIRRO, DE_CIDADE, FK_UF, FL_STATUS) "
        "        values (:PREFIXO || lpad(:c_end, 10, '0'), :h, "
        "          'RUA ' || trim(substring(:NOMES from mod(:r, 50) * 10 + 1 for 10)) || ' ' "
        "            || trim(substring(:SOBRENOMES from mod(:r / 50, 40) * 12 + 1 for 12)) || ', ' || (1 + mod(:r, 2000)), "
        "          iif(mod(:r, 3) = 0, 'APTO ' || (11 + mod(:r, 150)), null), "
        "          trim(substring(:BAIRROS from mod(:r / 7, 16) * 20 + 1 for 20)), 'SAO PAULO', :UF, 0); "
        "    end "
        "    SORTEIO; "
        "    if (r < 2500) then begin "
        "      c_mail = c_mail + 1; "
        "      insert into EMAILENTIDADE (HANDLE25, DE_EMAIL, FK_ENTIDADE, FL_STATUS, FK_TIPOEMAIL) "
        "        values (:PREFIXO || lpad(:c_mail, 10, '0'), "
        "          lower(replace(:prenome, ' ', '')) || '.' || lower(:sobrenome) || mod(:r, 100) || '@email.com.br', :h, 0, :TIPOEMAIL); "
        "    end "
        "  end ")
    + gravarContadores(kContadoresPessoa)
    + QStringLiteral("end"));

// Contracts ----------------------------------------------------------------------------------------

// A monthly contract as the contract window saves it, with its parking part and credentialed
// person, one vehicle (some two) and a card registered and linked.
const QString kSqlContratos = bloco(QStringLiteral(
    "execute block (PREFIXO varchar(15) = :PREFIXO, N integer = :N, E0 integer = :E0, I0 bigint = :I0, "
    "FC0 bigint = :FC0, CRED0 bigint = :CRED0, CARTAO0 bigint = :CARTAO0, LINK0 bigint = :LINK0, "
    "TABELA_CARRO varchar(25) = :TABELA_CARRO, SIT_CARTAO varchar(25) = :SIT_CARTAO, HOJE date = :HOJE, "
    "SEMENTE0 bigint = :SEMENTE) "
    "as "
    "declare k integer = 0; declare semente bigint; declare r integer; declare nome varchar(100); "
    "declare pos smallint; declare inicio date; declare emissao timestamp; declare validade date; "
    "declare c_veic integer; declare c_cartao integer; declare pl bigint; declare q bigint; declare placa varchar(8); "
    "begin "
    "  semente = SEMENTE0; ")
    + lerContadores({{"c_veic", "VORAN_CONTRATO_VEICULO"}, {"c_cartao", "VORAN_CONTRATO_SMARTCARD"}})
    + QStringLiteral(
        "  while (k < N) do begin "
        "    k = k + 1; "
        "    select NM_ENTIDADE from ENTIDADE where HANDLE25 = :PREFIXO || lpad(:E0 + ") + pessoaDoContrato(":k")
    + QStringLiteral(
        ", 10, '0') into :nome; "
        "    pos = iif(mod(k, 7) = 0, 1, 0); "
        "    SORTEIO; inicio = dateadd(-(20 + mod(r, 900)) day to HOJE); "
        "    emissao = dateadd(32400 + mod(r * 13, 28800) second to cast(inicio as timestamp)); "
        "    SORTEIO; "
        "    insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
        "      values (:FC0 + :k, :I0 + ") + pessoaDoContrato(":k")
    + QStringLiteral(
        ", :inicio, :emissao, 5 * (1 + mod(:r, 4)), 180 + 10 * mod(:r / 4, 18), iif(:pos = 1, 5, 4), 1); "
        "    insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, FL_STATUS) values (gen_id(GEN_VORAN_CONTRATO_ID, 1), :FC0 + :k, 0); "
        "    SORTEIO; validade = iif(r < 6000, dateadd(mod(r, 45) - 5 day to HOJE), null); "
        "    insert into ACS_CREDENCIADO (ID, NU_ACESSOSSIMULTANEOS, DT_INICIO, DT_VALIDADE, GEN_SITUACAO_ID, DH_CRIADO, "
        "      PES_PESSOA_ID, ACS_FCA_ID, VL_SALDOACESSOS, FAT_CONTRATO_ID) "
        "      values (:CRED0 + :k, 1, :inicio, :validade, 1, :emissao, :I0 + ") + pessoaDoContrato(":k")
    + QStringLiteral(
        ", iif(:pos = 1, 4, 1), 0, :FC0 + :k); "
        "    c_veic = c_veic + 1; pl = 900000 + 2 * k; PLACA; "
        "    insert into VORAN_CONTRATO_VEICULO (ID, HANDLE25, DE_PLACA, DT_INICIO, VL_CONTRATO_VEICULO, FK_CATEGORIA, "
        "      NM_CONDUTOR, FAT_CONTRATO_ID, GEN_SITUACAO_ID) "
        "      values (gen_id(GEN_VORAN_CONT_VEICULO_ID, 1), :PREFIXO || lpad(:c_veic, 10, '0'), :placa, :inicio, 0, "
        "        :TABELA_CARRO, :nome, :FC0 + :k, 1); "
        "    if (mod(k, 10) = 3) then begin "
        "      c_veic = c_veic + 1; pl = 900001 + 2 * k; PLACA; "
        "      insert into VORAN_CONTRATO_VEICULO (ID, HANDLE25, DE_PLACA, DT_INICIO, VL_CONTRATO_VEICULO, FK_CATEGORIA, "
        "        NM_CONDUTOR, FAT_CONTRATO_ID, GEN_SITUACAO_ID) "
        "        values (gen_id(GEN_VORAN_CONT_VEICULO_ID, 1), :PREFIXO || lpad(:c_veic, 10, '0'), :placa, :inicio, 0, "
        "          :TABELA_CARRO, :nome, :FC0 + :k, 1); "
        "    end "
        "    insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) values (:CARTAO0 + :k, '40' || lpad(:k, 8, '0'), 1); "
        "    insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, GEN_SITUACAO_ID, DH_CRIADO) "
        "      values (:LINK0 + :k, :CRED0 + :k, :CARTAO0 + :k, 1, :emissao); "
        "    c_cartao = c_cartao + 1; "
        "    insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FK_SITUACAO, FL_STATUS, ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID) "
        "      values (:PREFIXO || lpad(:c_cartao, 10, '0'), :SIT_CARTAO, 0, :LINK0 + :k, :FC0 + :k); "
        "  end ")
    + gravarContadores({{"c_veic", "VORAN_CONTRATO_VEICULO"}, {"c_cartao", "VORAN_CONTRATO_SMARTCARD"}})
    + QStringLiteral("end"));

// Registers ----------------------------------------------------------------------------------------

// One general register a day, opened by the day's first terminal and closed by the next day's,
// with the operator's register inside, opened in the morning and closed at night; today's both
// open. VL_FECHAMENTO is written once the day's entries are in.
const QString kSqlCaixas = QStringLiteral(
    "execute block (DIA0 date = :DIA0, D integer = :D, CX0 bigint = :CX0, CO0 bigint = :CO0, "
    "OPERADOR bigint = :OPERADOR, ABERTURA timestamp = :ABERTURA) "
    "as "
    "declare k integer = 0; declare dia timestamp; declare fecha timestamp; "
    "begin "
    "  while (k < D) do begin "
    "    dia = cast(dateadd(k day to DIA0) as timestamp); "
    "    if (k < D - 1) then fecha = dateadd(86400 + 21590 + mod((k + 1) * 37, 20) second to dia); "
    "    else fecha = dateadd(-10 second to ABERTURA); "
    "    insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, SEG_USUARIO_ID_FECHAMENTO, DH_ABERTURA, DH_FECHAMENTO, GEN_SITUACAO_ID) "
    "      values (:CX0 + :k + 1, :OPERADOR, :OPERADOR, dateadd(21590 + mod(:k * 37, 20) second to :dia), :fecha, 1); "
    "    insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, DH_FECHAMENTO, VL_ABERTURA, SEG_USUARIO_ID, GEN_SITUACAO_ID) "
    "      values (:CO0 + :k + 1, :CX0 + :k + 1, dateadd(21615 + mod(:k * 53, 90) second to :dia), "
    "        dateadd(85800 + mod(:k * 29, 300) second to :dia), 100, :OPERADOR, 1); "
    "    if (mod(k, 3) = 0) then "
    "      insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, GEN_SITUACAO_ID, TX_OBSERVACAO, DH_OBSERVACAO, FL_AUTOMATICO) "
    "        values (gen_id(GEN_FIN_CAIXA_OBS_ID, 1), :CO0 + :k + 1, 1, 'Troco reforçado com R$ 50,00.', "
    "          dateadd(50400 + mod(:k * 71, 3600) second to :dia), 0); "
    "    k = k + 1; "
    "  end "
    "  insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
    "    values (:CX0 + :D + 1, :OPERADOR, dateadd(-10 second to :ABERTURA), 1); "
    "  insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, GEN_SITUACAO_ID) "
    "    values (:CO0 + :D + 1, :CX0 + :D + 1, :ABERTURA, 100, :OPERADOR, 1); "
    "end");

// VL_FECHAMENTO of the closed registers: receipts less expenses of their settled entries, each
// apportionment counted by the root of its account, as the closing rolls them up. Each entry is
// reached through its register and each apportionment through its entry, one table at a time:
// with the statistics of a new database a join of them is planned over a whole index.
const QString kSqlFechamentos = QStringLiteral(
    "execute block (CO0 bigint = :CO0, D integer = :D) "
    "as "
    "declare co bigint; declare movto bigint; declare conta bigint; declare valor numeric(18,2); "
    "declare contaRaiz bigint = -1; declare raiz bigint; declare total numeric(18,2); "
    "begin "
    "  for select ID from FIN_CAIXAOPERADOR where ID > :CO0 and ID <= :CO0 + :D into :co do begin "
    "    total = 0; "
    "    for select ID from FIN_MOVTO where FIN_CAIXAOPERADOR_ID = :co and GEN_SITUACAO_ID + 0 = 1 "
    "      and GEN_SIT_LANC + 0 = 102 into :movto do "
    "      for select FIN_PLCONTA_ID, VL_RATEIO from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = :movto "
    "        and GEN_SITUACAO_ID + 0 = 1 into :conta, :valor do begin "
    "        if (conta is distinct from contaRaiz) then begin "
    "          select case when a.FIN_PLCONTA_ID is null then a.ID when a1.FIN_PLCONTA_ID is null then a1.ID "
    "            else a1.FIN_PLCONTA_ID end from FIN_PLCONTA a left join FIN_PLCONTA a1 on a1.ID = a.FIN_PLCONTA_ID "
    "            where a.ID = :conta into :raiz; "
    "          contaRaiz = conta; "
    "        end "
    "        if (raiz = 1) then total = total + valor; "
    "        else if (raiz = 10) then total = total - valor; "
    "      end "
    "    update FIN_CAIXAOPERADOR set VL_FECHAMENTO = :total where ID = :co; "
    "  end "
    "end");

// Stays --------------------------------------------------------------------------------------------

// The closed stays of a run of days. Most entered at the terminal with a ticket and were settled
// there (the settlement's financial entry with apportionment and payments, billing movement with
// item and link, the register on the movement); some left within the tolerance band, some on an
// agreement (a receivable, nothing paid), and the monthly customers passed the daemon's gates
// with their cards (its access log lines, no register).
const QString kSqlMovtos = bloco(QStringLiteral(
    "execute block (PREFIXO varchar(15) = :PREFIXO, DIA0 date = :DIA0, K0 integer = :K0, NDIAS integer = :NDIAS, "
    "TOTAL bigint = :TOTAL, D integer = :D, CO0 bigint = :CO0, OPERADOR bigint = :OPERADOR, "
    "NCONTRATOS integer = :NCONTRATOS, FC0 bigint = :FC0, LINK0 bigint = :LINK0, "
    "TABELA_CARRO varchar(25) = :TABELA_CARRO, TABELA_MOTO varchar(25) = :TABELA_MOTO, "
    "TABELA_CONV varchar(25) = :TABELA_CONV, TABELA_POS varchar(25) = :TABELA_POS, EMPRESA varchar(25) = :EMPRESA, "
    "ABERTO varchar(25) = :ABERTO, FECHADO varchar(25) = :FECHADO, SEMENTE0 bigint = :SEMENTE) "
    "as "
    "declare k integer; declare n integer; declare j integer; declare semente bigint; declare r integer; declare s integer; "
    "declare idx integer; declare c_rec integer; declare dia timestamp; declare caixa bigint; declare h char(25); "
    "declare entrada timestamp; declare saida timestamp; declare liberado timestamp; declare dur integer; "
    "declare classe char(1); declare tab varchar(25); declare faixa varchar(25); declare valor numeric(12,2); "
    "declare conta bigint; declare tol smallint; declare hr_fim time; declare pl bigint; declare q bigint; "
    "declare placa varchar(8); declare fin bigint; declare fat bigint; declare forma bigint; declare kc integer; "
    "declare cartao varchar(10); declare pos smallint; declare de_tab varchar(30); declare produto bigint; "
    "declare de_carro varchar(30); declare de_moto varchar(30); declare prod_carro bigint; declare prod_moto bigint; "
    "declare de_conv varchar(30); declare prod_conv bigint; declare tol_fim integer; declare parte numeric(12,2); "
    "begin "
    "  semente = SEMENTE0; ")
    + lerContadores({{"idx", "VORAN_MOVTO"}, {"c_rec", "VORAN_CONVENIORECEBER"}})
    + QStringLiteral(
        "  select DE_TABELAPRECO, FAT_PRODUTO_ID from VORAN_TABELAPRECO where HANDLE25 = :TABELA_CARRO into :de_carro, :prod_carro; "
        "  select DE_TABELAPRECO, FAT_PRODUTO_ID from VORAN_TABELAPRECO where HANDLE25 = :TABELA_MOTO into :de_moto, :prod_moto; "
        "  select DE_TABELAPRECO, FAT_PRODUTO_ID from VORAN_TABELAPRECO where HANDLE25 = :TABELA_CONV into :de_conv, :prod_conv; "
        "  select first 1 datediff(second from time '00:00:00' to HR_FIM) from VORAN_TABPRECOHORARIO "
        "    where FK_CATEGORIA = :TABELA_CARRO and FL_TOLERANCIA = 1 into :tol_fim; "
        "  k = K0; "
        "  while (k < K0 + NDIAS) do begin "
        "    dia = cast(dateadd(k day to DIA0) as timestamp); "
        "    n = (TOTAL * (k + 1)) / D - (TOTAL * k) / D; "
        "    caixa = CO0 + k + 1; "
        "    SORTEIO; "
        "    insert into ACS_LOG (ID, DE_LOG, DH_LOG, GEN_SITUACAO_ID) values (gen_id(GEN_ACS_LOG_ID, 1), "
        "      'Cartão invalido: ' || (3000000000 + :semente), dateadd(36000 + :r * 4 second to :dia), 1); "
        "    j = 0; "
        "    while (j < n) do begin "
        "      idx = idx + 1; h = PREFIXO || lpad(idx, 10, '0'); "
        "      SORTEIO; "
        "      entrada = dateadd(21630 + (j * 59400) / n + mod(r, 60) second to dia); "
        "      SORTEIO; classe = case when r < 200 then 'M' when r < 350 then 'C' when r < 500 then 'T' else 'P' end; "
        "      SORTEIO; tab = iif(classe in ('P', 'T') and r < 1200, TABELA_MOTO, TABELA_CARRO); "
        "      SORTEIO; s = r; SORTEIO; "
        "      if (classe = 'T') then dur = 60 + mod(r, 200); "
        "      else if (classe = 'M') then dur = 1800 + mod(r * 7, 36000); "
        "      else if (classe = 'C') then dur = 600 + mod(r, 9000); "
        "      else if (s < 3500) then dur = 330 + r * 1440 / 10000; "
        "      else if (s < 6000) then dur = 1830 + r * 1740 / 10000; "
        "      else if (s < 7500) then dur = 3630 + r * 1740 / 10000; "
        "      else if (s < 8300) then dur = 5430 + r * 1740 / 10000; "
        "      else if (s < 8800) then dur = 7230 + r * 3540 / 10000; "
        "      else if (s < 9400) then dur = 10830 + r * 10740 / 10000; "
        "      else if (s < 9800) then dur = 21630 + r * 10740 / 10000; "
        "      else dur = 32430 + r * 21540 / 10000; "
        // A stay settled at the terminal ends before the register closes.
        "      if (classe <> 'M') then dur = minvalue(dur, 85500 - datediff(second from dia to entrada)); "
        "      saida = dateadd(dur second to entrada); "
        "      fin = null; fat = null; valor = null; faixa = null; conta = null; tol = 0; hr_fim = null; "
        "      if (classe = 'M') then begin "
        "        SORTEIO; kc = 1 + mod(r * 7 + j, NCONTRATOS); cartao = '40' || lpad(kc, 8, '0'); "
        "        pos = iif(mod(kc, 7) = 0, 1, 0); tab = iif(pos = 1, TABELA_POS, TABELA_CARRO); "
        "        if (pos = 1) then "
        "          select first 1 VL_TABPRECOHORARIO from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :tab "
        "            and coalesce(FL_STATUS, 0) = 0 and HR_INICIO <= dateadd(:dur second to time '00:00:00') "
        "            and HR_FIM > dateadd(:dur second to time '00:00:00') order by HR_INICIO into :valor; "
        "        insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_SAIDA, DH_LIBERADO, FL_TOLERANCIA, "
        "          FK_SITUACAO, FL_STATUS, SEG_USUARIO_ID_ENTRADA, SEG_USUARIO_ID_SAIDA, FK_CATEGORIA, ACS_CRED_SMARTCARD_ID, "
        "          FAT_CONTRATO_ID, FK_EMPRESA, VL_CP, VL_TOTAL) "
        "          values (:h, gen_id(GEN_VORAN_MOVTO_ID, 1), 'SEMPLACA', :cartao, :entrada, :saida, "
        "            dateadd(:tol_fim second to :entrada), 1, :FECHADO, 0, 1, 1, :tab, :LINK0 + :kc, :FC0 + :kc, :EMPRESA, "
        "            :valor, :valor); "
        "        if (valor > 0) then begin "
        "          c_rec = c_rec + 1; "
        "          insert into VORAN_CONVENIORECEBER (ID, HANDLE25, FK_MOVTO, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS) "
        "            values (gen_id(GEN_VORAN_CONVRECEBER_ID, 1), :PREFIXO || lpad(:c_rec, 10, '0'), :h, :valor, :saida, :ABERTO, 0); "
        "        end "
        "        insert into ACS_LOG (ID, DE_LOG, DH_LOG, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_ACS_LOG_ID, 1), 'Acesso liberado(ENTRADA 01): ' || :cartao, :entrada, 1); "
        "        insert into ACS_LOG (ID, DE_LOG, DH_LOG, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_ACS_LOG_ID, 1), 'Acesso liberado(SAIDA 01): ' || :cartao, :saida, 1); "
        "      end else begin "
        "        if (classe = 'C') then tab = TABELA_CONV; "
        "        select first 1 HANDLE25, VL_TABPRECOHORARIO, FIN_PLCONTA_ID, coalesce(FL_TOLERANCIA, 0), HR_FIM "
        "          from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :tab and coalesce(FL_STATUS, 0) = 0 "
        "          and HR_INICIO <= dateadd(:dur second to time '00:00:00') and HR_FIM > dateadd(:dur second to time '00:00:00') "
        "          order by HR_INICIO into :faixa, :valor, :conta, :tol, :hr_fim; "
        "        liberado = dateadd(datediff(second from time '00:00:00' to coalesce(:hr_fim, time '00:00:00')) second to entrada); "
        "        SORTEIO; s = r; SORTEIO; pl = mod(s * 10000 + r, 150000); PLACA; "
        "        de_tab = case tab when TABELA_MOTO then de_moto when TABELA_CONV then de_conv else de_carro end; "
        "        produto = case tab when TABELA_MOTO then prod_moto when TABELA_CONV then prod_conv else prod_carro end; "
        "        if (classe <> 'C' and valor > 0) then begin "
        "          insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, FK_ENTIDADE, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, "
        "            FL_VINCULADO, DE_MSG_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FIN_MOVTO_ID, 1), :caixa, null, :valor, :saida, 'Movimento de Saída(' || :de_tab || ')', 1, "
        "              1, 'Movimento de acesso(' || :placa || ')', 102, 1) returning ID into :fin; "
        "          insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :fin, :conta, :valor, 1); "
        "          insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FAT_MOVTO_ID, 1), null, null, :saida, 4, 1) returning ID into :fat; "
        "          insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FAT_MOVTO_ITEM_ID, 1), :fat, :produto, :valor, 1, 1); "
        "          insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FAT_MOVTO_FIN_ID, 1), :fat, :fin, 1); "
        "          SORTEIO; "
        "          forma = case when r < 6300 then 1 when r < 8200 then 3 when r < 9700 then 4 when r < 9800 then 2 else 1 end; "
        "          parte = valor; "
        "          if (r >= 9800 and valor >= 2) then begin "
        "            parte = cast(valor / 2 as integer); "
        "            insert into FIN_MOVTO_BAIXA (ID, FIN_FORMA_PGTO_ID, FIN_MOVTO_ID, VL_BAIXA, GEN_SITUACAO_ID) "
        "              values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), 3, :fin, :valor - :parte, 1); "
        "          end "
        "          insert into FIN_MOVTO_BAIXA (ID, FIN_FORMA_PGTO_ID, FIN_MOVTO_ID, VL_BAIXA, GEN_SITUACAO_ID) "
        "            values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), :forma, :fin, :parte, 1); "
        "        end "
        "        insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_SAIDA, DH_LIBERADO, FK_SITUACAO, "
        "          FL_STATUS, FL_INTEGRACAO, SEG_USUARIO_ID_ENTRADA, SEG_USUARIO_ID_SAIDA, FK_CATEGORIA, FK_TABPRECOHORARIO, "
        "          FL_TOLERANCIA, VL_TABELAPRECO, VL_DESCONTO, VL_TOTAL, VL_CP, VL_CCP, VL_AVULSO, VL_PAGO, "
        "          FIN_CAIXAOPERADOR_ID, FIN_MOVTO_ID, FAT_MOVTO_ID, FK_EMPRESA) "
        "          values (:h, gen_id(GEN_VORAN_MOVTO_ID, 1), :placa, '99' || lpad(mod(:idx, 100000000), 10, '0'), "
        "            :entrada, :saida, :liberado, :FECHADO, 0, 1, :OPERADOR, :OPERADOR, :tab, :faixa, :tol, 0, 0, "
        "            coalesce(:valor, 0), iif(:classe = 'C', coalesce(:valor, 0), 0), 0, "
        "            iif(:classe = 'C', 0, coalesce(:valor, 0)), iif(:classe = 'C', 0, coalesce(:valor, 0)), "
        "            :caixa, :fin, :fat, :EMPRESA); "
        "        if (classe = 'C' and valor > 0) then begin "
        "          c_rec = c_rec + 1; "
        "          insert into VORAN_CONVENIORECEBER (ID, HANDLE25, FK_MOVTO, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS) "
        "            values (gen_id(GEN_VORAN_CONVRECEBER_ID, 1), :PREFIXO || lpad(:c_rec, 10, '0'), :h, :valor, :saida, :ABERTO, 0); "
        "        end "
        "      end "
        "      j = j + 1; "
        "    end "
        "    k = k + 1; "
        "  end ")
    + gravarContadores({{"idx", "VORAN_MOVTO"}, {"c_rec", "VORAN_CONVENIORECEBER"}}) + QStringLiteral("end"));

// The stays still in the patio, entered over the last hours: tickets at the terminal and a few
// monthly cards at the daemon's gate.
const QString kSqlAbertos = bloco(QStringLiteral(
    "execute block (PREFIXO varchar(15) = :PREFIXO, N integer = :N, AGORA timestamp = :AGORA, OPERADOR bigint = :OPERADOR, "
    "NCONTRATOS integer = :NCONTRATOS, FC0 bigint = :FC0, LINK0 bigint = :LINK0, TABELA_CARRO varchar(25) = :TABELA_CARRO, "
    "TABELA_MOTO varchar(25) = :TABELA_MOTO, TABELA_POS varchar(25) = :TABELA_POS, EMPRESA varchar(25) = :EMPRESA, "
    "ABERTO varchar(25) = :ABERTO) "
    "as "
    "declare j integer = 0; declare idx integer; declare h char(25); declare entrada timestamp; declare kc integer; "
    "declare cartao varchar(10); declare tab varchar(25); declare pl bigint; declare q bigint; declare placa varchar(8); "
    "declare tol_fim integer; "
    "begin ")
    + lerContadores({{"idx", "VORAN_MOVTO"}})
    + QStringLiteral(
        "  select first 1 datediff(second from time '00:00:00' to HR_FIM) from VORAN_TABPRECOHORARIO "
        "    where FK_CATEGORIA = :TABELA_CARRO and FL_TOLERANCIA = 1 into :tol_fim; "
        "  while (j < N) do begin "
        "    idx = idx + 1; h = PREFIXO || lpad(idx, 10, '0'); "
        "    entrada = dateadd(-(21600 - (j * 21540) / N) second to AGORA); "
        "    if (mod(j, 50) = 7) then begin "
        "      kc = 1 + mod(j * 131, NCONTRATOS); cartao = '40' || lpad(kc, 8, '0'); "
        "      tab = iif(mod(kc, 7) = 0, TABELA_POS, TABELA_CARRO); "
        "      insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_LIBERADO, FL_TOLERANCIA, FK_SITUACAO, "
        "        FL_STATUS, SEG_USUARIO_ID_ENTRADA, FK_CATEGORIA, ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID, FK_EMPRESA) "
        "        values (:h, gen_id(GEN_VORAN_MOVTO_ID, 1), 'SEMPLACA', :cartao, :entrada, dateadd(:tol_fim second to :entrada), 1, "
        "          :ABERTO, 0, 1, :tab, :LINK0 + :kc, :FC0 + :kc, :EMPRESA); "
        "      insert into ACS_LOG (ID, DE_LOG, DH_LOG, GEN_SITUACAO_ID) "
        "        values (gen_id(GEN_ACS_LOG_ID, 1), 'Acesso liberado(ENTRADA 01): ' || :cartao, :entrada, 1); "
        "    end else begin "
        "      pl = 200000 + j; PLACA; "
        "      insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, FL_STATUS, FL_INTEGRACAO, "
        "        SEG_USUARIO_ID_ENTRADA, FK_CATEGORIA, FK_EMPRESA) "
        "        values (:h, gen_id(GEN_VORAN_MOVTO_ID, 1), :placa, '99' || lpad(mod(:idx, 100000000), 10, '0'), :entrada, "
        "          :ABERTO, 0, 1, :OPERADOR, iif(mod(:j, 8) = 5, :TABELA_MOTO, :TABELA_CARRO), :EMPRESA); "
        "    end "
        "    j = j + 1; "
        "  end ")
    + gravarContadores({{"idx", "VORAN_MOVTO"}}) + QStringLiteral("end"));

// Cash entries typed at the cash-entry window in a run of days: mostly monthly fees received
// from contract holders, some small expenses, with one or two apportionments, most settled.
const QString kSqlLancamentos = bloco(QStringLiteral(
    "execute block (PREFIXO varchar(15) = :PREFIXO, DIA0 date = :DIA0, K0 integer = :K0, NDIAS integer = :NDIAS, "
    "TOTAL bigint = :TOTAL, D integer = :D, CO0 bigint = :CO0, NCONTRATOS integer = :NCONTRATOS, FC0 bigint = :FC0, "
    "E0 integer = :E0, DESPESAS varchar(1000) = :DESPESAS, SEMENTE0 bigint = :SEMENTE) "
    "as "
    "declare k integer; declare n integer; declare j integer; declare semente bigint; declare r integer; "
    "declare dia timestamp; declare caixa bigint; declare quando timestamp; declare receita smallint; declare kc integer; "
    "declare pessoa varchar(25); declare valor numeric(12,2); declare v1 numeric(12,2); declare historico varchar(100); "
    "declare conta bigint; declare conta2 bigint; declare pendente smallint; declare fin bigint; declare forma bigint; "
    "begin "
    "  semente = SEMENTE0; k = K0; "
    "  while (k < K0 + NDIAS) do begin "
    "    dia = cast(dateadd(k day to DIA0) as timestamp); "
    "    n = (TOTAL * (k + 1)) / D - (TOTAL * k) / D; "
    "    caixa = CO0 + k + 1; "
    "    j = 0; "
    "    while (j < n) do begin "
    "      SORTEIO; quando = dateadd(25200 + (j * 57600) / n + mod(r, 300) second to dia); "
    "      SORTEIO; receita = iif(r < 8500, 1, 0); "
    "      SORTEIO; "
    "      if (receita = 1) then begin "
    "        kc = 1 + mod(r * 7 + j, NCONTRATOS); "
    "        pessoa = PREFIXO || lpad(E0 + ") + pessoaDoContrato("kc")
    + QStringLiteral(
        ", 10, '0'); "
        "        select VL_CONTRATO from FAT_CONTRATO where ID = :FC0 + :kc into :valor; "
        "        historico = 'MENSALIDADE CONTRATO ' || (FC0 + kc); "
        "        conta = 3 + mod(kc, 3); conta2 = 6; "
        "      end else begin "
        "        pessoa = null; "
        "        valor = 2 + mod(r, 78) + mod(r, 4) * 0.25; "
        "        historico = trim(substring(DESPESAS from mod(r / 3, 10) * 30 + 1 for 30)); "
        "        conta = 13; conta2 = 13; "
        "      end "
        "      SORTEIO; pendente = iif(r < 800, 1, 0); "
        "      insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, FK_ENTIDADE, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TX_MOVTO, "
        "        TP_LANCAMENTO, FL_VINCULADO, DE_MSG_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
        "        values (gen_id(GEN_FIN_MOVTO_ID, 1), :caixa, :pessoa, :valor, :quando, :historico, "
        "          iif(mod(:r, 10) = 3, 'Conferido pelo gerente.', null), iif(:receita = 1, 1, 2), 0, '', "
        "          iif(:pendente = 1, 101, 102), 1) returning ID into :fin; "
        "      SORTEIO; "
        "      if (r < 1000) then begin "
        "        v1 = cast(valor * 0.6 as numeric(12,2)); "
        "        insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :fin, :conta, :v1, 1); "
        "        insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :fin, :conta2, :valor - :v1, 1); "
        "      end else "
        "        insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :fin, :conta, :valor, 1); "
        "      if (pendente = 0) then begin "
        "        SORTEIO; forma = iif(receita = 0, 1, case when r < 4000 then 1 when r < 7000 then 3 else 4 end); "
        "        insert into FIN_MOVTO_BAIXA (ID, FIN_FORMA_PGTO_ID, FIN_MOVTO_ID, VL_BAIXA, GEN_SITUACAO_ID) "
        "          values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), :forma, :fin, :valor, 1); "
        "      end "
        "      j = j + 1; "
        "    end "
        "    k = k + 1; "
        "  end "
        "end"));

// Helpers ------------------------------------------------------------------------------------------

std::int64_t inteiro(qv::fb::Transaction& t, const QString& sql, const Params& p = {})
{
    const auto linha = qv::fb::firstRow(t, sql, p);
    // No row and a NULL both become 0, so a caller cannot tell a missing counter from one at zero.
    // For the bases reserved below that is the wanted answer: numbering then starts at 1.
    return linha && !(*linha)[0].isNull() ? (*linha)[0].asInt64() : 0;
}

QString texto(qv::fb::Transaction& t, const QString& sql, const Params& p = {})
{
    const auto linha = qv::fb::firstRow(t, sql, p);
    // Keys can come back padded with blanks when their column is a fixed-width char, so the text
    // is trimmed before it is used as a parameter. No row and NULL both give an empty string.
    return linha && !(*linha)[0].isNull() ? (*linha)[0].asString().trimmed() : QString();
}

void executar(qv::fb::Transaction& t, const QString& sql, const Params& p = {})
{
    qv::fb::Statement st(t, sql);
    st.setParams(p);
    st.execute();
}

// Takes n values of a generator; answers the one before the first. The generator's name is
// one of this file's constants.
std::int64_t reservarIds(qv::fb::Transaction& t, const char* gerador, std::int64_t n)
{
    // gen_id moves the generator by n at once and answers its new value, so taking n off again
    // gives the old one. A generator at 40 asked for 10 goes to 50 and the answer is 40; the rows
    // then use 41 to 50. Generators stand outside transactions, so a rollback does not give the
    // numbers back. The second arg() fills both places marked %2.
    return inteiro(t, QStringLiteral("select gen_id(%1, %2) - %2 from RDB$DATABASE").arg(QLatin1String(gerador)).arg(n));
}

// Takes n HANDLE25 counters of a table; answers the one before the first.
std::int64_t reservarChaves(qv::fb::Transaction& t, const QString& prefixo, const QString& tabela, std::int64_t n)
{
    // Unlike a generator, this counter is an ordinary row, so the reservation is undone if the
    // caller's transaction does not commit. The keys and the rows built on them may therefore be
    // written in different transactions only once the first has committed, as pessoas() does.
    const Params chave{{QStringLiteral("P"), prefixo}, {QStringLiteral("T"), tabela}};
    const std::int64_t base =
        inteiro(t, QStringLiteral("select NU_ULTIMO_ID from CONTADOR where CD_IDENTIFICADOR = :P and NM_TABELA = :T"), chave);
    // The update takes the two key parameters of the select plus the new value. With a counter at
    // 3 and n = 2 it stores 5 and the function answers 3, leaving 4 and 5 to the caller.
    Params p = chave;
    p.emplace_back(QStringLiteral("V"), base + n);
    executar(t, QStringLiteral("update or insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values (:P, :T, :V) "
                               "matching (CD_IDENTIFICADOR, NM_TABELA)"),
             p);
    return base;
}

// The people block needs the keys that this database gives to kinds of person and of customer.
// They are looked up by parameter name instead of being held as constants like those at the top.
QString parametroSistema(qv::fb::Transaction& t, const char* nome)
{
    return texto(t, QStringLiteral("select CD_PARAMHANDLE25 from PARAMETROSIS where NM_PARAMETROSIS = :N"),
                 {{QStringLiteral("N"), QString::fromLatin1(nome)}});
}

// Generation ---------------------------------------------------------------------------------------

class GeradorBancoAno {
public:
    // Works on its own copy of the options, because the gaps in it are filled in here. Everything
    // derived from the clock is settled once, so all stages agree on the days even if the run goes
    // past midnight.
    GeradorBancoAno(qv::fb::Database& db, const OpcoesBancoAno& o) : m_db(db), m_o(o)
    {
        // Has to come before any key is built: the prefix starts every HANDLE25 and is also the
        // key of the counters in CONTADOR. The blocks take up to 15 characters of it, which with
        // the 10 digits of the counter fill the 25 of a key.
        if (m_o.prefixo.isEmpty()) m_o.prefixo = SchemaDatabase::kPrefixo;
        if (!m_o.agora.isValid()) m_o.agora = QDateTime::currentDateTime();
        if (m_o.anos < 1) throw std::invalid_argument("anos must be at least 1");
        // Contract k uses a person numbered up to 6 * k - 1, so this leaves a few people to spare:
        // 1000 contracts ask for at least 6005. Without it the contract block would look up names
        // and write keys of people that were never created.
        if (m_o.pessoas < 6 * m_o.contratos + 5) throw std::invalid_argument("every contract needs a person of its own");
        // Today's registers opened this morning, or an hour ago when it is still early.
        const QDateTime manha(m_o.agora.date(), QTime(6, 0));
        // At 14:00 the registers opened at 6:00; at 6:30 they opened at 5:30. At 0:30 the answer
        // is 23:30 of the day before, which is why the next lines count from the date of
        // m_abertura and not from that of agora.
        m_abertura = std::min(manha, m_o.agora.addSecs(-3600));
        // A year counts as 365 days, leap years included.
        m_dias = 365 * m_o.anos;
        // Day k of the blocks is m_dia0 + k. The closed days are k = 0 to m_dias - 1, and m_dia0 +
        // m_dias is the day of the registers still open, so the history ends right before it.
        m_dia0 = m_abertura.date().addDays(-m_dias);
    }

    // The order is part of the contract between the stages. Contracts read people's names; stays
    // and cash entries need contracts, price tables and registers; cash entries are counted after
    // the settlements; and the closing sums need every entry in place. Moving a stage up would
    // make it use bases that are still 0.
    ResumoBancoAno gerar()
    {
        // Comes first because the stages commit as they go and nothing takes them back afterwards.
        verificarVazio();
        etapa(QStringLiteral("site"), [this] { configurarSite(); });
        etapa(QStringLiteral("people"), [this] { pessoas(); });
        etapa(QStringLiteral("contracts"), [this] { contratos(); });
        etapa(QStringLiteral("registers"), [this] { caixas(); });
        etapa(QStringLiteral("closed stays"), [this] { movimentos(); });
        etapa(QStringLiteral("open stays"), [this] { abertos(); });
        etapa(QStringLiteral("cash entries"), [this] { lancamentos(); });
        etapa(QStringLiteral("closings"), [this] { fechar(); });
        return resumo();
    }

private:
    template <typename Fn>
    void etapa(const QString& nome, Fn&& fn)
    {
        QElapsedTimer relogio;
        relogio.start();
        fn();
        // The report comes after the stage's commits and gives its time in milliseconds. A stage
        // that throws is not reported, and the callback may be left unset.
        if (m_o.progresso) m_o.progresso(nome, relogio.elapsed());
    }

    // Runs `fn` in a transaction of its own, committed at its end.
    template <typename Fn>
    void emTransacao(Fn&& fn)
    {
        qv::fb::Transaction t(m_db);
        t.start();
        fn(t);
        // An exception from fn leaves before this line, so a block that fails half way is not
        // committed. Values that fn stores in fields stay set all the same.
        t.commit();
    }

    // The start of nearly every parameter list. Callers append to the copy they get, so the names
    // they add must not include PREFIXO.
    Params comuns() const
    {
        return {{QStringLiteral("PREFIXO"), m_o.prefixo}};
    }

    // Refuses a database with stays or financial entries. People or contracts already there are no
    // obstacle, because new rows are numbered from the counters and generators onwards.
    void verificarVazio()
    {
        emTransacao([&](qv::fb::Transaction& t) {
            // The inner "first 1" stops at the first row found, so the check costs the same on a
            // table with millions of rows as on a small one.
            if (inteiro(t, QStringLiteral("select count(*) from (select first 1 1 as X from VORAN_MOVTO)")) > 0
                || inteiro(t, QStringLiteral("select count(*) from (select first 1 1 as X from FIN_MOVTO)")) > 0)
                throw std::runtime_error("the database already holds a history");
        });
    }

    // What a site sets up in its first days: an agreement's price table and the price table of
    // the post-paid monthly product, each with the car table's bands, saved by the price-table
    // window.
    void configurarSite()
    {
        // One transaction covers both tables and their bands, so neither can be left without
        // prices. The two keys are kept in fields because the stay blocks get them as parameters.
        emTransacao([&](qv::fb::Transaction& t) {
            const std::int64_t tabelas = reservarChaves(t, m_o.prefixo, QStringLiteral("VORAN_TABELAPRECO"), 2);
            // With the counter at 3, the agreement's table gets the prefix followed by 0000000004
            // and the post-paid one 0000000005. The format must agree with the lpad(..., 10, '0')
            // of the PSQL blocks, as both number from the same counters.
            m_tabelaConvenio = m_o.prefixo + QString::number(tabelas + 1).rightJustified(10, QLatin1Char('0'));
            m_tabelaPos = m_o.prefixo + QString::number(tabelas + 2).rightJustified(10, QLatin1Char('0'));
            const QString tabela = QStringLiteral(
                "insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, NU_CONVENIO, "
                "NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA, FL_FECHA_AUTOMATICO, FL_DADOS_CLIENTE, FAT_PRODUTO_ID) "
                "values (:H, :DE, 0, :CONV, :NU, 1, 1, 0, 0, :PRODUTO)");
            executar(t, tabela,
                     {{QStringLiteral("H"), m_tabelaConvenio}, {QStringLiteral("DE"), QStringLiteral("CONVENIO FARMACIA")},
                      {QStringLiteral("CONV"), 1}, {QStringLiteral("NU"), 1}, {QStringLiteral("PRODUTO"), kProdutoRotativo}});
            executar(t, tabela,
                     {{QStringLiteral("H"), m_tabelaPos}, {QStringLiteral("DE"), QStringLiteral("MENSALISTA POS")},
                      {QStringLiteral("CONV"), 0}, {QStringLiteral("NU"), 0}, {QStringLiteral("PRODUTO"), kProdutoMensalPos}});
            // The number of bands is needed beforehand, since the insert below numbers its rows
            // with row_number() and the counter has to be moved by just as many. It must count
            // with the same condition as that insert selects by.
            const std::int64_t bandas = inteiro(t, QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :T"),
                                                {{QStringLiteral("T"), kTabelaCarro}});
            // Each round gives the target table, the account its bands are booked to and the value
            // for FK_FORMARECCONV. Both tuples have to deduce to the same type, or the braced list
            // would not compile.
            for (const auto& [destino, conta, quemPaga] :
                 {std::tuple{m_tabelaConvenio, kContaConvenioPos, kConveniadoPaga},
                  std::tuple{m_tabelaPos, kContaMensal24h, QStringLiteral("i000000000000000000000001")}}) {
                // Reserved once for each target table. With 8 bands and a counter at 20, the
                // agreement's bands take 21 to 28 and the post-paid ones 29 to 36.
                const std::int64_t base = reservarChaves(t, m_o.prefixo, QStringLiteral("VORAN_TABPRECOHORARIO"), bandas);
                // Prices, hours and the tolerance flag are copied as they are, so a stay of a
                // given length costs the same in all three tables. Only table, account and
                // FK_FORMARECCONV change. The source is always the car table and never a target,
                // so the insert cannot feed on its own rows.
                executar(t,
                         QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                                        "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FK_FORMARECCONV, FL_TOLERANCIA, FIN_PLCONTA_ID) "
                                        "select :PREFIXO || lpad(:BASE + row_number() over (order by HR_INICIO), 10, '0'), "
                                        "DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, HR_INICIO, HR_FIM, :DESTINO, 0, :QUEM, "
                                        "FL_TOLERANCIA, :CONTA from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :ORIGEM"),
                         {{QStringLiteral("PREFIXO"), m_o.prefixo}, {QStringLiteral("BASE"), base},
                          {QStringLiteral("DESTINO"), destino}, {QStringLiteral("QUEM"), quemPaga},
                          {QStringLiteral("CONTA"), conta}, {QStringLiteral("ORIGEM"), kTabelaCarro}});
            }
        });
    }

    // Person i gets HANDLE25 number m_e0 + i and ID m_i0 + i, with i from 1. Both ranges are
    // reserved in full before the first chunk, which lets later blocks reach a person by number
    // alone. The counters of the dependent tables are handled differently: each chunk reads them
    // at its start and writes them back at its end, because how many phones or addresses it makes
    // depends on the draws.
    void pessoas()
    {
        Params fixos = comuns();
        emTransacao([&](qv::fb::Transaction& t) {
            // The base goes into a field as well as into the parameters: contracts and cash
            // entries build people's keys from it.
            m_e0 = reservarChaves(t, m_o.prefixo, QStringLiteral("ENTIDADE"), m_o.pessoas);
            m_i0 = reservarIds(t, "GEN_PES_PESSOA_ID", m_o.pessoas);
            // What stays the same for all chunks is looked up once. The lists are padded here to
            // the widths that the block steps by, so a width changed here must also change in the
            // block's substring.
            fixos.insert(fixos.end(),
                         {{QStringLiteral("E0"), m_e0},
                          {QStringLiteral("I0"), m_i0},
                          {QStringLiteral("NOMES"), larguraFixa(kNomes, 10)},
                          {QStringLiteral("SOBRENOMES"), larguraFixa(kSobrenomes, 12)},
                          {QStringLiteral("RAMOS"), larguraFixa(kRamos, 14)},
                          {QStringLiteral("BAIRROS"), larguraFixa(kBairros, 20)},
                          {QStringLiteral("FISICA"), parametroSistema(t, "PK_TIPOPESSOAFISICA")},
                          {QStringLiteral("JURIDICA"), parametroSistema(t, "PK_TIPOPESSOAJURIDICA")},
                          {QStringLiteral("CLIENTE"), parametroSistema(t, "PK_TIPOENTIDADECLIENTE")},
                          {QStringLiteral("FORNECEDOR"), parametroSistema(t, "PK_TIPOENTIDADEFORNECEDOR")},
                          {QStringLiteral("CELULAR"),
                           texto(t, QStringLiteral("select first 1 HANDLE25 from TIPOTELEFONE where upper(NM_TIPOTELEFONE) = 'CELULAR'"))},
                          {QStringLiteral("TIPOEMAIL"), texto(t, QStringLiteral("select first 1 HANDLE25 from TIPOEMAIL order by HANDLE25 desc"))},
                          {QStringLiteral("UF"), texto(t, QStringLiteral("select first 1 HANDLE25 from UF where NM_SIGLA_UF = 'SP'"))},
                          {QStringLiteral("HOJE"), m_o.agora.date()}});
        });
        // 12000 people give chunks starting at 0, 5000 and 10000 with 5000, 5000 and 2000 people.
        // The block adds 1 to its index before use, so the first chunk writes persons 1 to 5000
        // and the next goes on at 5001 without a gap or an overlap.
        for (int primeiro = 0; primeiro < m_o.pessoas; primeiro += kPessoasPorChunk) {
            Params p = fixos;
            // The seed moves with the start of the chunk: 1000003, 1005003 and so on. Were it the
            // same for each chunk, all of them would write the same people again under new keys.
            p.insert(p.end(), {{QStringLiteral("PRIMEIRO"), primeiro},
                               {QStringLiteral("N"), std::min(kPessoasPorChunk, m_o.pessoas - primeiro)},
                               {QStringLiteral("SEMENTE"), 1000003 + primeiro}});
            // About 8 % are companies (r < 800). Three quarters of the others get a nine-digit
            // number with two check digits and a birth date 6570 to 24569 days back, that is 18 to
            // 67 years. Draws 1234 and 5678 make 123456788; weights 10 down to 2 sum to 208, and
            // mod(2080, 11) gives a first check digit of 1. The second runs over ten digits with
            // weights 11 down to 2. A company's number has its own weights and remainder rule.
            // Natural persons and companies alike get a row in both detail tables, with the number
            // in just one.
            emTransacao([&](qv::fb::Transaction& t) { executar(t, kSqlPessoas, p); });
        }
    }

    // Runs in one transaction, with four blocks of ids reserved so that contract k, its
    // credentialed person, its card and the link between them sit at the same offset k in their
    // tables. The stay blocks rely on this: from a contract number they compute FC0 + kc and LINK0
    // + kc without a query.
    void contratos()
    {
        emTransacao([&](qv::fb::Transaction& t) {
            m_fc0 = reservarIds(t, "GEN_FAT_CONTRATO_ID", m_o.contratos);
            m_cred0 = reservarIds(t, "GEN_ACS_CREDENCIADO_ID", m_o.contratos);
            m_link0 = reservarIds(t, "GEN_ACS_CRED_SMARTCARD_ID", m_o.contratos);
            // Local, unlike the other bases: later blocks write the card's printed number, '40'
            // and k in eight digits, and the id of the link, but never the id of the card.
            const std::int64_t cartao0 = reservarIds(t, "GEN_ACS_SMARTCARD_ID", m_o.contratos);
            // The block reads the person's name for the vehicle's driver, so E0 and I0 must be the
            // bases that pessoas() left, with its chunks already committed.
            Params p = comuns();
            p.insert(p.end(), {{QStringLiteral("N"), m_o.contratos},
                               {QStringLiteral("E0"), m_e0},
                               {QStringLiteral("I0"), m_i0},
                               {QStringLiteral("FC0"), m_fc0},
                               {QStringLiteral("CRED0"), m_cred0},
                               {QStringLiteral("CARTAO0"), cartao0},
                               {QStringLiteral("LINK0"), m_link0},
                               {QStringLiteral("TABELA_CARRO"), kTabelaCarro},
                               {QStringLiteral("SIT_CARTAO"), kCartaoContratoAtivo},
                               {QStringLiteral("HOJE"), m_o.agora.date()},
                               {QStringLiteral("SEMENTE"), 7000001}});
            // Every seventh contract is post-paid, and every contract with k ending in 3 has a
            // second vehicle. Plate numbers are 900000 + 2 * k for the first and 900001 + 2 * k
            // for the second, so the two never share one. One draw sets both due day and price: r
            // = 1234 gives day 5 * (1 + 2) = 15 and 180 + 10 * mod(308, 18) = 200. About 60 % have
            // an expiry date between 5 days ago and 39 days ahead, so some are already expired.
            executar(t, kSqlContratos, p);
        });
    }

    // Registers are found by day number: day k has m_cx0 + k + 1 and m_co0 + k + 1. The stay and
    // cash-entry blocks compute the same sum for their rows, so the numbering here and there must
    // agree.
    void caixas()
    {
        emTransacao([&](qv::fb::Transaction& t) {
            // One more than the closed days, for the open pair, which gets offset m_dias + 1.
            m_cx0 = reservarIds(t, "GEN_FIN_CAIXA_ID", m_dias + 1);
            m_co0 = reservarIds(t, "GEN_FIN_CAIXAOPERADOR_ID", m_dias + 1);
            // The general register opens between 5:59:50 and 6:00:09 and closes on the next day at
            // the very second when the following one opens. Day 0 closes at 6:00:07 of day 1,
            // since mod(37, 20) is 17. The last closed one ends 10 seconds before ABERTURA, when
            // the open one starts. The operator's register lies inside, from just after 6:00 to
            // between 23:50:00 and 23:54:59. Times shift with k through mod, not through draws, so
            // this block needs no seed.
            executar(t, kSqlCaixas,
                     {{QStringLiteral("DIA0"), m_dia0},
                      {QStringLiteral("D"), m_dias},
                      {QStringLiteral("CX0"), m_cx0},
                      {QStringLiteral("CO0"), m_co0},
                      {QStringLiteral("OPERADOR"), m_o.operador},
                      {QStringLiteral("ABERTURA"), m_abertura}});
        });
    }

    // What the closed and the open stays have in common. It can be called only after
    // configurarSite() and contratos(), which set the table key and the two bases; before that it
    // would pass an empty key and zeros.
    Params paramsPatio() const
    {
        Params p = comuns();
        p.insert(p.end(), {{QStringLiteral("OPERADOR"), m_o.operador},
                           {QStringLiteral("NCONTRATOS"), m_o.contratos},
                           {QStringLiteral("FC0"), m_fc0},
                           {QStringLiteral("LINK0"), m_link0},
                           {QStringLiteral("TABELA_CARRO"), kTabelaCarro},
                           {QStringLiteral("TABELA_MOTO"), kTabelaMoto},
                           {QStringLiteral("TABELA_POS"), m_tabelaPos},
                           {QStringLiteral("EMPRESA"), kEmpresa},
                           {QStringLiteral("ABERTO"), kMovtoAberto}});
        return p;
    }

    // Runs a block over every run of kDiasDeChunk days, each in its transaction.
    void porDias(const QString& sql, Params p, std::int64_t total, int semente)
    {
        // TOTAL and D go in unchanged for every run, because the block works out each day's share
        // from the whole: (TOTAL * (k + 1)) / D - (TOTAL * k) / D. With 1000 rows over 365 days,
        // days 0, 1 and 2 get 2, 3 and 3. The differences cancel out over the days, so the shares
        // add up to exactly TOTAL wherever the runs are cut.
        p.insert(p.end(), {{QStringLiteral("DIA0"), m_dia0},
                           {QStringLiteral("TOTAL"), total},
                           {QStringLiteral("D"), m_dias},
                           {QStringLiteral("CO0"), m_co0}});
        // 365 days give 13 runs, the last of 5 days. The runs must go in order, one after another:
        // the stay block takes its next key from the counter that the previous run committed.
        for (int k0 = 0; k0 < m_dias; k0 += kDiasDeChunk) {
            Params chunk = p;
            // K0 is the absolute day number, not one relative to the run, since dates and register
            // ids are computed from it. The seed also moves with it, from 31 to 31 + 7919 * 30 =
            // 237601 for the second run of the stays, so that the months differ.
            chunk.insert(chunk.end(), {{QStringLiteral("K0"), k0},
                                       {QStringLiteral("NDIAS"), std::min(kDiasDeChunk, m_dias - k0)},
                                       {QStringLiteral("SEMENTE"), semente + 7919 * k0}});
            emTransacao([&](qv::fb::Transaction& t) { executar(t, sql, chunk); });
        }
    }

    // Of the stays, 2 % are monthly cards, 1.5 % on the agreement, 1.5 % very short, and the rest
    // ordinary tickets, 35 % of which last under half an hour. Entries are spread from 6:00:30 to
    // about 22:31. The price is that of the band with HR_INICIO <= duration < HR_FIM. All but the
    // monthly stays are cut to end by 23:45:00, before the operator's register closes at 23:50 or
    // later, so that no settlement falls outside the register it is booked in.
    void movimentos()
    {
        // A paid stay makes a chain: financial entry with its apportionment, billing movement with
        // item, the link between both, one or two payments, and last the stay, which holds the ids
        // of the first and third. An agreement stay has neither id, and its price goes to
        // VORAN_CONVENIORECEBER. The block sets these variables to null for each stay, as a select
        // that finds no row would leave the previous stay's values in them.
        Params p = paramsPatio();
        p.insert(p.end(), {{QStringLiteral("TABELA_CONV"), m_tabelaConvenio}, {QStringLiteral("FECHADO"), kMovtoFechado}});
        // The cast comes before the multiplication, so that the product is formed in 64 bits. The
        // block multiplies the total again by the day number, in a bigint parameter for the same
        // reason. 31 is the first seed; the cash entries start from another one, so their draws do
        // not repeat those of the stays.
        porDias(kSqlMovtos, p, static_cast<std::int64_t>(m_o.saidasPorAno) * m_o.anos, 31);
    }

    // Entries run evenly from six hours before AGORA to about a minute before it. With N = 100,
    // stay 0 entered 21600 seconds ago and stay 50 entered 21600 - 10770 = 10830 seconds ago. No
    // exit, price or register is written, and resumo() counts the open stays by that missing exit.
    void abertos()
    {
        Params p = paramsPatio();
        // No seed is passed, because this block draws nothing. One stay in 50 (j = 7, 57, ...) is
        // a monthly card, and among the others those with mod(j, 8) = 5 are on the motorcycle
        // table.
        p.insert(p.end(), {{QStringLiteral("N"), m_o.abertos}, {QStringLiteral("AGORA"), m_o.agora}});
        // Has to come after movimentos(), as both number their stays from the VORAN_MOVTO counter
        // and the open ones continue it. Plate numbers start at 200000, above the 0 to 149999 that
        // the closed stays draw from, so no open ticket has the plate number of a closed one.
        emTransacao([&](qv::fb::Transaction& t) { executar(t, kSqlAbertos, p); });
    }

    // The typed entries make up the year's count with the settlements'.
    void lancamentos()
    {
        // Read from the database and not computed, since how many stays were settled depends on
        // the draws: free, agreement and monthly stays leave no entry.
        std::int64_t jaFeitos = 0;
        emTransacao([&](qv::fb::Transaction& t) { jaFeitos = inteiro(t, QStringLiteral("select count(*) from FIN_MOVTO")); });
        // With 100000 entries wanted for one year and 90000 already made by settlements, 10000 are
        // typed. If the settlements alone exceed the target the result is 0, each day's share is 0
        // and the blocks write nothing; a negative total would make no sense in that division.
        const std::int64_t total = std::max<std::int64_t>(0, static_cast<std::int64_t>(m_o.lancamentosPorAno) * m_o.anos - jaFeitos);
        // Fees take their amount from the contract and their person from pessoaDoContrato, hence
        // FC0 and E0. Expenses have no person and draw 2.00 to 79.75.
        Params p = comuns();
        p.insert(p.end(), {{QStringLiteral("NCONTRATOS"), m_o.contratos},
                           {QStringLiteral("FC0"), m_fc0},
                           {QStringLiteral("E0"), m_e0},
                           {QStringLiteral("DESPESAS"), larguraFixa(kDespesas, 30)}});
        // About 85 % are receipts. Some 8 % stay pending with status 101 and get no payment row,
        // which also keeps them out of the closing sums. One in ten is split over two
        // apportionments; the second is the amount less the first, so 200.00 gives 120.00 and
        // 80.00 and rounding can never lose a cent. Times lie between 7:00 and 23:05, inside the
        // hours of the operator's register.
        porDias(kSqlLancamentos, p, total, 53);
    }

    // The closing amounts of the registers and the credentialed persons' last passages.
    void fechar()
    {
        // Both updates sum up what earlier stages wrote, so this stage comes last, and any new
        // stage that adds entries or stays belongs before it.
        emTransacao([&](qv::fb::Transaction& t) {
            // Covers m_co0 + 1 to m_co0 + m_dias, so the register still open gets no closing
            // amount. Accounts under root 1 add and those under root 10 subtract; others are left
            // out. The root is found by climbing at most two levels, so a deeper chart of accounts
            // would need a longer climb. It is kept while the account stays the same, which saves
            // most of the lookups. The "+ 0" in the conditions keeps the planner from using an
            // index on those columns.
            executar(t, kSqlFechamentos, {{QStringLiteral("CO0"), m_co0}, {QStringLiteral("D"), m_dias}});
            // A car still inside has no exit, so its entry counts as the last passage. A contract
            // without any stay gets NULL. The id range limits the update to the credentialed
            // persons made here.
            executar(t,
                     QStringLiteral("update ACS_CREDENCIADO a set DH_ULT_ACESSO = (select max(coalesce(v.DH_SAIDA, v.DH_ENTRADA)) "
                                    "from VORAN_MOVTO v where v.FAT_CONTRATO_ID = a.FAT_CONTRATO_ID) "
                                    "where a.ID > :CRED0 and a.ID <= :CRED0 + :N"),
                     {{QStringLiteral("CRED0"), m_cred0}, {QStringLiteral("N"), m_o.contratos}});
        });
    }

    ResumoBancoAno resumo()
    {
        ResumoBancoAno r;
        r.primeiroDia = m_dia0;
        // The last closed day, one before the day of the open registers.
        r.ultimoDia = m_dia0.addDays(m_dias - 1);
        // The three ids follow from the numbering in caixas(): offset m_dias + 1 is the open pair,
        // and offset m_dias the last closed register.
        r.caixaGeralAberto = m_cx0 + m_dias + 1;
        r.caixaOperadorAberto = m_co0 + m_dias + 1;
        r.caixaOperadorUltimoDia = m_co0 + m_dias;
        emTransacao([&](qv::fb::Transaction& t) {
            // Whole tables are counted, so people, contracts or log lines that the database held
            // beforehand are included.
            r.pessoas = inteiro(t, QStringLiteral("select count(*) from ENTIDADE"));
            r.contratos = inteiro(t, QStringLiteral("select count(*) from FAT_CONTRATO"));
            r.caixasOperador = inteiro(t, QStringLiteral("select count(*) from FIN_CAIXAOPERADOR"));
            r.movtos = inteiro(t, QStringLiteral("select count(*) from VORAN_MOVTO"));
            // An open stay is known by its missing exit, not by its status key.
            r.movtosAbertos = inteiro(t, QStringLiteral("select count(*) from VORAN_MOVTO where DH_SAIDA is null"));
            r.lancamentos = inteiro(t, QStringLiteral("select count(*) from FIN_MOVTO"));
            r.logsAcesso = inteiro(t, QStringLiteral("select count(*) from ACS_LOG"));
        });
        return r;
    }

    // Held by reference: the database must outlive the generator.
    qv::fb::Database& m_db;
    OpcoesBancoAno m_o;
    // Opening time of today's operator register. The general one opens 10 seconds earlier.
    QDateTime m_abertura;
    // Number of closed days. Sizes the register ids, the runs of porDias and the range of the
    // closing sums.
    int m_dias = 0;
    QDate m_dia0;
    QString m_tabelaConvenio;
    QString m_tabelaPos;
    // This and the bases below hold the number before the first of a reserved range, so row n of a
    // stage, counted from 1, is base + n. They are 0 until their stage has run.
    std::int64_t m_e0 = 0;
    std::int64_t m_i0 = 0;
    std::int64_t m_fc0 = 0;
    std::int64_t m_cred0 = 0;
    std::int64_t m_link0 = 0;
    std::int64_t m_cx0 = 0;
    std::int64_t m_co0 = 0;
};

}  // namespace

// The generator lives for this one call. Invalid options are rejected by its constructor, before
// the database is touched; a database with a history is rejected by gerar() with a runtime_error.
ResumoBancoAno preencherBancoAno(qv::fb::Database& db, const OpcoesBancoAno& opcoes)
{
    return GeradorBancoAno(db, opcoes).gerar();
}

// Useful after a large fill: the planner chooses by index selectivity, and the figures stored
// while the tables were empty say nothing about the rows they hold now.
int recalcularEstatisticas(qv::fb::Database& db)
{
    QStringList indices;
    {
        // The names are first gathered into a list and this transaction is ended, so no cursor is
        // open on the index catalogue while the second one changes its statistics.
        qv::fb::Transaction t(db);
        // trim() matters because the catalogue pads its names, and blanks inside the quotes below
        // would be part of the text. System indexes are left out.
        qv::fb::Statement st(t, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES "
                                               "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
        st.open();
        while (st.fetch()) indices << st.field(0).asString();
        t.commit();
    }
    qv::fb::Transaction t(db);
    for (const QString& indice : indices) {
        // Catalogue names, quoted as identifiers.
        qv::fb::Statement st(t, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(QString(indice).replace(u'"', u"\"\""_s)));
        // An index name cannot be a parameter in this statement, so a new statement is prepared
        // for each one.
        st.execute();
    }
    // All indexes share this one commit, so an error at any of them leaves before it and the new
    // figures are not committed.
    t.commit();
    return static_cast<int>(indices.size());
}

}  // namespace qv::test
