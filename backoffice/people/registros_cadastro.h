#pragma once
// The record engines of the people registrations: what each screen adds to the framework's
// (defaults of a new row, checks, the writes that go with a save or a delete).

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/cadastro_registro.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Person: at least one kind, a name and a person type; the kinds kept as ENTIDADETIPO rows;
// the natural-person, legal-person, spouse and workplace rows saved with it.
class TRegistroEntidade : public TRegistroCadastro {
public:
    static inline const QString kSemTipoEntidade =
        QStringLiteral("Pelo menos um tipo de entidade deve ser selecionado antes de gravar!");
    static inline const QString kContratoAtivo =
        QStringLiteral("Esta pessoa possui contrato ativo e não pode ser excluída.");

    struct Tipos {
        bool cliente = false;
        bool fornecedor = false;
        bool funcionario = false;
    };

    explicit TRegistroEntidade(TAmbienteCadastro& ambiente);

    // The kind boxes as the window shows them.
    void setTipos(const Tipos& tipos) { FTipos = tipos; }
    const Tipos& tipos() const { return FTipos; }
    // The kinds the loaded person holds.
    Tipos tiposGravados() const;
    // The parameter keys of the kinds and of the natural-person type.
    QString chaveCliente() const;
    QString chaveFornecedor() const;
    QString chaveFuncionario() const;
    QString chavePessoaFisica() const;

    // The natural person's photo, the picture file's bytes as stored in AQ_FOTO; empty when
    // none.
    QByteArray foto() const;
    // Replaces the photo of the row being inserted or edited; empty bytes clear it. False
    // when no row is being inserted or edited.
    bool definirFoto(const QByteArray& imagem);

protected:
    void novoRegistro() override;
    bool validarDados() override;
    bool depoisGravar() override;
    bool podeExcluir() override;

private:
    Tipos FTipos;
};

// A dialog row of a person (address, e-mail, phone, contact, note), linked by FK_ENTIDADE.
class TRegistroFilhoEntidade : public TRegistroCadastro {
public:
    enum class Tipo { Endereco, Email, Telefone, Contato, Historico };

    TRegistroFilhoEntidade(TAmbienteCadastro& ambiente, Tipo tipo);

    void setEntidade(const QString& handle25) { FEntidade = handle25; }
    const QString& entidade() const { return FEntidade; }

protected:
    bool validarDados() override;
    void depoisAbrirDataSet() override;

private:
    Tipo FTipo;
    QString FEntidade;
};

// User: a new or changed password must be confirmed exactly and is stored hashed.
class TRegistroUsuario : public TRegistroCadastro {
public:
    static inline const QString kSenhasDiferentes =
        QStringLiteral("Os campo de senha e confirmação senha devem ser iguais.");

    explicit TRegistroUsuario(TAmbienteCadastro& ambiente);

    // What the two password fields hold; an empty password leaves the stored one.
    void setSenhas(const QString& senha, const QString& confirmacao);

protected:
    bool validarDados() override;

private:
    QString FSenha;
    QString FConfirmacao;
};

// The person search: key 0 "Todos" to 5 "Matricula Funcionário", the typed value and the
// kind boxes; typed values are parameters, and a person is listed once whatever its kinds.
struct TFiltroEntidade {
    enum Chave { Todos = 0, Nome, CpfCnpj, Telefone, Bairro, MatriculaFuncionario };
    Chave chave = Todos;
    QString valor;
    TRegistroEntidade::Tipos tipos;
};
TConsultaPesquisa montarPesquisaEntidade(const TFiltroEntidade& filtro, const QString& chaveCliente,
                                         const QString& chaveFornecedor, const QString& chaveFuncionario);
// The user search, with or without the deleted users.
TConsultaPesquisa montarPesquisaUsuario(bool listarExcluidos);
// Whether a table (or view) of that name exists.
bool existeRelacao(TDBFuncoesFIB& db, const QString& nome);
