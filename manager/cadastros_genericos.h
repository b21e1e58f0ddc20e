#pragma once
// The small lookup tables of the administration program (types of the people registration,
// vehicle colours, makes and models, billing products, payment methods), told once as
// descriptions, and the engines of the members with rules of their own.

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/cadastro_tipos.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qv::adm {

enum class TMembroGenerico {
    TipoTelefone,
    TipoCNH,
    TipoEmail,
    TipoHistorico,
    TipoEndereco,
    EstadoCivil,
    TipoContatoEntidade,
    Cor,
    Produto,
    Marca,
    MarcaModelo,
    FormaPagamento,
};

struct TDescricaoGenerico {
    TDescricaoCadastro cadastro;
    TDescricaoPesquisa pesquisa;  // no SELECT: the member has no search of its own
    bool tabelaTipo = false;      // keyed by HANDLE25, no screen code
};

const TDescricaoGenerico& descricaoGenerico(TMembroGenerico membro);

// The engine of a member: its own class where it has rules, the framework's otherwise.
std::unique_ptr<TRegistroCadastro> criarRegistroGenerico(TMembroGenerico membro, TAmbienteCadastro& ambiente);

// Contact types: "Tem mandato" stores 0 when ticked and 1 when not; a new row saved without
// it stores 1.
class TRegistroTipoContato : public TRegistroCadastro {
public:
    explicit TRegistroTipoContato(TAmbienteCadastro& ambiente);

protected:
    bool validarDados() override;
};

// Models of a vehicle make: a new model belongs to the make it was started for.
class TRegistroMarcaModelo : public TRegistroCadastro {
public:
    explicit TRegistroMarcaModelo(TAmbienteCadastro& ambiente);
    void setMarca(std::int64_t marca) { FMarca = marca; }

protected:
    bool validarDados() override;

private:
    std::int64_t FMarca = 0;
};

// Payment methods: a new one gives no change and comes after the last in order.
class TRegistroFormaPagamento : public TRegistroCadastro {
public:
    using MaiorOrdemFn = std::function<std::int64_t()>;
    // `maiorOrdem`: the greatest order of the active methods.
    TRegistroFormaPagamento(TAmbienteCadastro& ambiente, MaiorOrdemFn maiorOrdem);

protected:
    void novoRegistro() override;

private:
    MaiorOrdemFn FMaiorOrdem;
};

}  // namespace qv::adm
