#pragma once
// The editors of a registration screen's fields, bound to the record engine: made from the
// screen's description, filled from the current rows, written back before saving (only
// those the user changed), and editable only while the row is being inserted or edited.

#include "backoffice/framework/cadastro_tipos.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFormLayout;
class QLabel;
class QWidget;
class TRegistroCadastro;

// A field whose text is no value it can take: the warning names the field, and `objeto` is
// its editor.
class TCampoRecusado : public qv::fb::Error {
public:
    TCampoRecusado(const QString& aviso, QString objeto) : qv::fb::Error(aviso), FObjeto(std::move(objeto)) {}
    const QString& objeto() const { return FObjeto; }

private:
    QString FObjeto;
};

class TCamposTela {
public:
    explicit TCamposTela(TRegistroCadastro& registro);
    ~TCamposTela();
    TCamposTela(const TCamposTela&) = delete;
    TCamposTela& operator=(const TCamposTela&) = delete;

    // The editor of one field, named after its component, with its label (null for boxes).
    QWidget* criar(const TCampoTela& campo, QWidget* pai, QLabel** rotulo = nullptr);
    // Every field of the description whose table is `tabela`, laid out in rows of `layout`.
    void montar(const std::vector<TCampoTela>& campos, const QString& tabela, QFormLayout* layout, QWidget* pai);

    // Dataset rows → editors. A list whose SELECT names the parameter ATUAL is read again
    // with the row's key in it when that key is not among its choices (an inactive row).
    void carregar();
    // Editors changed since carregar → rows being inserted or edited; what the user did not
    // change keeps the stored value. Every editor is read before any row is touched: a text
    // that is no value for its field throws TCampoRecusado, other failures qv::fb::Error.
    void descarregar();
    // Editable only while their row is being inserted or edited (and, for insert-only
    // fields, inserted).
    void habilitar();
    // Puts the focus on the first field shown that can be typed into now; false when none.
    bool focarPrimeiro();

    // Reads a list's choices again with these values for the parameters of its SELECT (a
    // list that follows another field); the choice is set again by carregar.
    void reabrirLista(const QString& objeto, const qv::fb::Params& parametros);

    // Called when a key that would change a read-only field of a loaded row is typed; answers
    // whether the field can now take it.
    void setAoDigitar(std::function<bool()> aoDigitar);

    QWidget* editor(const QString& objeto) const;
    // The value an editor holds as it would be stored; throws TCampoRecusado for a text that
    // is none (money not in the form 1.234,56 or beyond its column, a number outside its
    // field's range, an invalid date).
    qv::fb::Value valorDoEditor(const QString& objeto) const;
    // The key of a list's chosen row; null when none.
    qv::fb::Value chaveEscolhida(const QString& objeto) const;
    // The list's row for its current choice (for rules that read another column of it).
    const qv::fb::DataSet* lista(const QString& objeto) const;
    // How many choices a list read; -1 when its SELECT failed, with the database's text in
    // erroLista (the list then offers nothing and its field keeps what is stored).
    int opcoesLista(const QString& objeto) const;
    QString erroLista(const QString& objeto) const;

private:
    struct Ligacao;
    class FiltroDigitacao;
    const Ligacao* ligacao(const QString& objeto) const;
    void preencherLista(Ligacao& ligacao, const qv::fb::Params& parametros);
    void escolherNaLista(Ligacao& ligacao, const qv::fb::Value& chave);
    bool podeDigitar(const QWidget* editor) const;
    qv::fb::Value lerInteiro(const TCampoTela& campo, const QString& texto) const;
    qv::fb::Value lerValor(const TCampoTela& campo, const QString& texto) const;

    TRegistroCadastro& FRegistro;
    std::vector<std::unique_ptr<Ligacao>> FLigacoes;
    std::function<bool()> FAoDigitar;
    std::unique_ptr<FiltroDigitacao> FFiltro;
};
