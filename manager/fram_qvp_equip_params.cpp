/*
 * Base panel that keeps one parameter set and moves it to and from text, plus the list that turns
 * a class name into a factory. SetParams, GetParams and textoAtual all reach the set through
 * params(), so they share one object. Derived panels override the virtual methods, and textoAtual
 * runs validar before it lets GetParams store the controls.
 */
#include "manager/fram_qvp_equip_params.h"

#include <QApplication>

namespace qv::adm {

Tframe_QVPEquip_Params::Tframe_QVPEquip_Params(QWidget* parent) : QWidget(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        const auto dentro = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Fires only when focus crosses into the frame from outside; moving between two controls
        // inside it has both ends within and stays silent.
        if (dentro(agora) && !dentro(antes) && onModificado) onModificado();
    });
}

Tframe_QVPEquip_Params::~Tframe_QVPEquip_Params() = default;

std::unique_ptr<qv::TQVPEquipParams> Tframe_QVPEquip_Params::criarParams() const
{
    return std::make_unique<qv::TQVPEquipParams>();
}

qv::TQVPEquipParams& Tframe_QVPEquip_Params::params()
{
    // Creation waits for first use because criarParams is virtual: called from the base
    // constructor, it would not reach a derived override.
    if (!FParams) FParams = criarParams();
    return *FParams;
}

void Tframe_QVPEquip_Params::SetParams(const QString& texto)
{
    params().setParams(texto);
}

QString Tframe_QVPEquip_Params::GetParams()
{
    return params().Params();
}

std::optional<qv::TRecusaParametro> Tframe_QVPEquip_Params::validar(std::span<const int>) const
{
    return std::nullopt;
}

QString Tframe_QVPEquip_Params::textoAtual()
{
    // The empty list leaves out the ports of other equipment, so only the frame's own values
    // decide which text is returned.
    if (!validar({})) return GetParams();
    return params().Params();
}

void TRegistroFrames::registrar(const QString& nome, TFabricaFrame fabrica)
{
    FFabricas.emplace_back(nome, fabrica);
}

TFabricaFrame TRegistroFrames::procurar(const QString& nome) const
{
    // The search runs in registration order, so the first of two equal names wins.
    for (const auto& [registrado, fabrica] : FFabricas)
        if (registrado.compare(nome, Qt::CaseInsensitive) == 0) return fabrica;
    return nullptr;
}

}  // namespace qv::adm
