#include "terminal/fm_CMD.h"

#include "terminal/fm_main.h"

#include <QPushButton>
#include <QVBoxLayout>

Tfrm_CMD::Tfrm_CMD(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent)
    : Tfrm_FormBasico(segSistema, std::move(nomeSistema), parent)
{
    setObjectName(QStringLiteral("frm_CMD"));
    FSegNomeTela = QStringLiteral("FRM_CMD_CAIXA");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CMD_CAIXA_VISUALIZAR");
    FSegListaFuncoes.append(FSegNomeFuncaoVisualizar);
    setNomeFormulario(QStringLiteral("Lista de Comando"));

    layoutCliente->setContentsMargins(16, 16, 16, 16);
    layoutCliente->setSpacing(8);
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, pnlCliente);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        b->setMinimumSize(260, 44);
        layoutCliente->addWidget(b);
        return b;
    };
    connect(botao("btnPerdaCartao", QStringLiteral("Cartão Perdido")), &QPushButton::clicked, this,
            [this] { escolher(Tfrm_main::kPerdaSmartCard); });
    connect(botao("btnRevalidarCartao", QStringLiteral("Revalidar Cartão")), &QPushButton::clicked, this,
            [this] { escolher(Tfrm_main::kRevalidarSmartCard); });
    connect(botao("btnSair", QStringLiteral("Sair(ESC)")), &QPushButton::clicked, this, [this] { escolher({}); });
}

QString Tfrm_CMD::getCMD()
{
    FCMD.clear();
    exec();
    return FCMD;
}

void Tfrm_CMD::escolher(const QString& comando)
{
    FCMD = comando;
    close();
}

namespace fm_CMD {

QString getCMD(TQVFSecSistema& segSistema, const QString& nomeSistema, QWidget* parent)
{
    Tfrm_CMD janela(segSistema, nomeSistema, parent);
    return janela.getCMD();
}

}  // namespace fm_CMD
