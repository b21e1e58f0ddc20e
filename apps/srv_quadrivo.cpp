// The equipment service: a foreground daemon run by systemd.
//
//   srv_quadrivo                 run until SIGTERM or SIGINT
//   srv_quadrivo --install       write the systemd unit srv_quadrivo_01.service
//   srv_quadrivo --uninstall     remove it
// Options of the two: --unit-dir DIR (default $QUADRIVO_SYSTEMD_DIR or /etc/systemd/system),
// --firebird-unit NAME (the database server's unit, default firebird3.0.service).
#include "core/log_presenter.h"
#include "core/program_context.h"
#include "platform/fb/local_zone.h"
#include "platform/svc/stop_signals.h"
#include "platform/svc/systemd_unit.h"
#include "service/un_srv_quadrivo_acesso.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace {

int instalar(const QCommandLineParser& opcoes, bool remover)
{
    const QString pasta = opcoes.isSet(QStringLiteral("unit-dir")) ? opcoes.value(QStringLiteral("unit-dir"))
                                                                   : qv::svc::defaultUnitFolder();
    const QString nome = QString(Tsrv_quadrivo_01::kNome);
    try {
        if (remover) {
            const bool removido = qv::svc::uninstallUnit(pasta, nome);
            std::printf("%s\n", qPrintable(removido ? QStringLiteral("Removido: ") + QDir(pasta).filePath(nome + QStringLiteral(".service"))
                                                    : QStringLiteral("Serviço não instalado.")));
            return 0;
        }
        const QString arquivo = qv::svc::installUnit(
            pasta, {nome, QString(Tsrv_quadrivo_01::kNomeExibicao), QCoreApplication::applicationFilePath(),
                    {opcoes.value(QStringLiteral("firebird-unit"))}});
        std::printf("Instalado: %s\nAtive com: systemctl daemon-reload && systemctl enable --now %s.service\n",
                    qPrintable(arquivo), qPrintable(nome));
        return 0;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "%s\n", erro.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    qv::fb::pinLocalTimeZone();
    QCoreApplication application(argc, argv);

    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QString(Tsrv_quadrivo_01::kNomeExibicao));
    opcoes.addHelpOption();
    opcoes.addOptions({
        {QStringLiteral("install"), QStringLiteral("Grava a unidade systemd do serviço.")},
        {QStringLiteral("uninstall"), QStringLiteral("Remove a unidade systemd do serviço.")},
        {QStringLiteral("unit-dir"), QStringLiteral("Pasta das unidades systemd."), QStringLiteral("pasta")},
        {QStringLiteral("firebird-unit"), QStringLiteral("Unidade do servidor Firebird."), QStringLiteral("unidade"),
         QStringLiteral("firebird3.0.service")},
    });
    opcoes.process(application);
    if (opcoes.isSet(QStringLiteral("install")) || opcoes.isSet(QStringLiteral("uninstall"))) {
        return instalar(opcoes, opcoes.isSet(QStringLiteral("uninstall")));
    }

    TFuncoes::TraduzirMensagens();
    TProgramContext context(TPrograma::Servico);
    // No screen: message boxes go to the text log.
    qv::ui::ScopedPresenter boxes(std::make_shared<LogPresenter>(context.funcoes()));
    context.app().start();

    const TAmbienteServico ambiente{context.funcoes(), context.app().AppConfPath(), context.app().SiglaEmpresa(),
                                    context.app().SiglaProjeto(), lerConfigPortaServico(context.funcoes())};
    Tsrv_quadrivo_01 servico(context.app(), context.dbFuncoesFIB(), ambiente, tabelaDriversServico(),
                             TOpcoesServico::doAmbiente());
    qv::svc::StopSignals sinais([](int) { QCoreApplication::quit(); });
    servico.ServiceStart();
    application.exec();
    // A driver stuck past the limit still uses its objects: end without destructors, and
    // tell the supervisor that the stop was not clean.
    if (!servico.ServiceStop()) qv::endProgram(kSaidaEquipamentoNaoTerminou);
    return 0;
}
