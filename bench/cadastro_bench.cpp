// The person registration over 100,000 people: the search by name prefix, and opening the
// person window on an existing row (window, lookups, the row and its dependents and lists).

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/people/registros_cadastro.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_password_hash.h"
#include "tests/support/schema_model.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPessoas = 100000;

struct Base {
    qv::test::BancoComSchema banco;
    TQVFSecSistema seguranca{banco.banco().db()};
    TAmbienteCadastro ambiente{banco.banco().db(), seguranca, QStringLiteral("Quadrivo"), [] { return QStringLiteral("1"); }};
    QString pessoa;

    Base()
    {
        // Names from a few first names and surnames, so that a prefix matches a realistic share.
        banco.banco().exec(QStringLiteral(
            "execute block as declare i integer = 0; declare h char(25); begin"
            " while (i < %1) do begin"
            "  h = 'B' || lpad(i, 24, '0');"
            "  insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) values (:h, 1000000 + :i,"
            "   decode(mod(:i, 8), 0, 'ANA ', 1, 'BRUNO ', 2, 'CARLA ', 3, 'DANIEL ', 4, 'EVA ', 5, 'FABIO ', 6, 'GABI ', 'HUGO ')"
            "   || decode(mod(:i / 8, 5), 0, 'SILVA ', 1, 'SOUZA ', 2, 'LIMA ', 3, 'COSTA ', 'ROCHA ') || :i,"
            "   0, 'I000000000000000000000001');"
            "  insert into ENTIDADEFISICA (HANDLE25, FK_ENTIDADE, FL_STATUS, NU_CPF) values ('F' || substring(:h from 2), :h, 0,"
            "   lpad(:i, 11, '0'));"
            "  insert into ENTIDADETIPO (HANDLE25, FK_ENTIDADE, FK_TIPOENTIDADE, FL_STATUS) values ('T' || substring(:h from 2),"
            "   :h, 'I000000000000000000000001', 0);"
            "  i = i + 1;"
            " end end")
                               .arg(kPessoas));
        pessoa = QStringLiteral("B") + QStringLiteral("%1").arg(kPessoas / 2, 24, 10, QLatin1Char('0'));
        banco.banco().exec(QStringLiteral("insert into SEG_USUARIO (ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA, GEN_SITUACAO_ID)"
                                          " values (gen_id(GEN_SEG_USUARIO_ID, 1), 1, 'bench', '%1', 1)")
                               .arg(hashSenha(QStringLiteral("bench"))));
        seguranca.setSistemaID(1);
        seguranca.login(QStringLiteral("bench"), QStringLiteral("bench"));
    }
};

Base& base()
{
    static Base b;
    return b;
}

void pesquisaPorPrefixo(benchmark::State& state)
{
    Base& b = base();
    TExecutorPesquisa executor(b.banco.banco().db());
    TFiltroEntidade filtro;
    filtro.chave = TFiltroEntidade::Nome;
    filtro.valor = state.range(0) == 0 ? QStringLiteral("CARLA LIMA") : QStringLiteral("CARLA LIMA 4");
    std::int64_t linhas = 0;
    for (auto _ : state) {
        executor.executar(montarPesquisaEntidade(filtro, {}, {}, {}));
        linhas = executor.dataSet().recordCount();
    }
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(pesquisaPorPrefixo)->ArgName("prefixo_longo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void abrirJanelaPessoa(benchmark::State& state)
{
    Base& b = base();
    for (auto _ : state) {
        Tfrm_cad_entidade janela(b.ambiente, tfEdicaoNormal);
        if (!janela.GetSQL(b.pessoa) || !janela.registro().temRegistro()) state.SkipWithError("row not loaded");
    }
}
BENCHMARK(abrirJanelaPessoa)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
