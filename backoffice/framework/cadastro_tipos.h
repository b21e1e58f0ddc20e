#pragma once
// What a registration or search screen is, told once as a constant: its table, key kind,
// codes, fields, dependent tables and search. The record engine and the form chain read it;
// a screen adds only what differs (defaults, checks, extra writes).

#include "platform/fb/value.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

enum TTipoForm { tfEdicaoSimples = 0, tfEdicaoNormal = 1, tfLeituraSimples = 2 };
enum TFormEdicaoState { fesInsercao = 0, fesAlteracao = 1, fesExclusao = 2, fesVisualizacao = 3, fesVazio = 4 };

// How a field is edited on the screen.
enum class TTipoEditor {
    Texto,
    Maiusculo,   // typed in upper case
    Memo,
    Data,
    DataHora,
    Hora,
    Inteiro,     // whole number within minimo..maximo and its column's range
    Numero,      // money read as Moeda, shown without the thousands dots
    Moeda,       // money in the Brazilian form "1.234,56", never negative
    Marcado,     // check box: valorMarcado / valorDesmarcado
    Lista,       // choice over a lookup SELECT
    Senha,
    Mascara,     // digits typed through a mask, stored without the separators
};

// One field of a registration screen.
struct TCampoTela {
    QString coluna;             // column of the dataset
    QString rotulo;             // label shown beside it
    QString objeto;             // component name ("lang.ini", tests)
    TTipoEditor editor = TTipoEditor::Texto;
    QString tabela;             // blank: the main table; otherwise a dependent table
    bool somenteLeitura = false;
    bool somenteInclusao = false;  // editable while inserting only
    QString mascara;            // Mascara: Qt input mask; Texto: maximum length as digits
    // Inteiro: what the number means allows (copies, a day of the month, a count); the
    // column's own range is checked besides.
    std::optional<std::int64_t> minimo;
    std::optional<std::int64_t> maximo;
    qv::fb::Value valorMarcado;
    qv::fb::Value valorDesmarcado;
    QString sqlLista;           // Lista: SELECT of the choices
    QString chaveLista;         // Lista: key column of that SELECT
    QString exibicaoLista;      // Lista: column shown
    // Lista: columns of its drop-down grid (column, title), the first shown once chosen;
    // none: a plain list of exibicaoLista.
    std::vector<std::pair<QString, QString>> colunasLista;
};

// An Inteiro field with the range its meaning allows (no upper bound: the column's).
inline TCampoTela comFaixa(TCampoTela campo, std::int64_t minimo, std::optional<std::int64_t> maximo = std::nullopt)
{
    campo.minimo = minimo;
    campo.maximo = maximo;
    return campo;
}

// One dependent table that follows the main row (a TAcaoDataSet of the form).
struct TAcaoDataSet {
    QString Nome;         // how the screen finds it; blank: Table
    QString Key;          // "HANDLE25" or "ID"; blank for lists
    QString ForeingKey;   // column holding the main row's key
    QString Genereitor;   // table a HANDLE25 is drawn for, or the generator of an ID
    QString Table;        // blank for a list registered by SELECT
    bool Open = false;
    bool OpenAll = false;
    bool Post = false;
    bool Edit = false;
    bool Insert = false;
    bool Delete = false;
    bool Cancel = false;
    bool Commit = false;
    bool ExbirInativos = false;
    bool All = false;
    QString Sql;          // list registered by SELECT, filtered by ":cod"
};

// The function codes a registration screen tests.
struct TFuncoesTela {
    QString visualizar;
    QString novo;
    QString alterar;
    QString excluir;

    // The four codes of a stem: "FN_CAD_X_" + VISUALIZAR, NOVO, ALTERAR, EXCLUIR.
    static TFuncoesTela doRadical(const QString& radical)
    {
        return {radical + QStringLiteral("VISUALIZAR"), radical + QStringLiteral("NOVO"),
                radical + QStringLiteral("ALTERAR"), radical + QStringLiteral("EXCLUIR")};
    }
};

// A registration screen.
struct TDescricaoCadastro {
    QString nomeFormulario;
    QString nomeTabela;
    QString nomeGeneratorID;     // non-blank: ID form
    QString sqlRegistro;         // blank: by key
    QString segNomeTela;
    TFuncoesTela funcoes;
    bool inativaOnExcluir = true;
    bool novoHandle25 = true;    // draws a HANDLE25 for the table when the row has one
    std::vector<TCampoTela> campos;
    std::vector<TAcaoDataSet> dependentes;
};

// One filter of a search: the value typed (or the box ticked) joins `fragmento` to the
// SELECT with the value as the named parameter `parametro`, never as SQL text.
struct TFiltroPesquisa {
    enum class Comparacao { Igual, Prefixo, Marcado };
    QString rotulo;
    QString objeto;
    QString fragmento;     // " and de_placa = :de_placa"
    QString parametro;     // "de_placa"
    Comparacao comparacao = Comparacao::Igual;
    bool maiusculo = false;
    bool buscaAoMarcar = false;  // Marcado: a click runs the search again
};

struct TColunaPesquisa {
    QString campo;
    QString titulo;
    qv::fb::Value valorMarcado;  // not null: shown as a check box, ticked for this value
};

// A search screen.
struct TDescricaoPesquisa {
    QString titulo;
    QString segNomeTela;
    QString funcaoPesquisar;
    QString sqlBase;       // "select ... from ... where 0 = 0"
    QString ordem;         // " order by ..." or blank
    QString campoChave;    // "HANDLE25", "ID"
    std::vector<TFiltroPesquisa> filtros;
    std::vector<TColunaPesquisa> colunas;  // empty: one per result field
};
