#pragma once
// The panel of an equipment's parameters placed on the registration window, and the
// registry of the panel classes by name (the name compares without regard to case).

#include "services/equip_campos_frame.h"
#include "services/un_QVPEquipParams.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv::adm {

class Tframe_QVPEquip_Params : public QWidget {
public:
    explicit Tframe_QVPEquip_Params(QWidget* parent = nullptr);
    ~Tframe_QVPEquip_Params() override;

    // Loads a stored text into the frame's set and its controls. Throws EquipParamsError or
    // ConversionError for a text that does not load; the controls are then left as they were.
    virtual void SetParams(const QString& texto);
    // Stores the controls into the set and answers its text. Call validar first.
    virtual QString GetParams();
    // The first control whose value is refused; `portasOutros` are the service ports of the
    // other active equipment.
    virtual std::optional<qv::TRecusaParametro> validar(std::span<const int> portasOutros) const;
    // The text to hand on to a frame of another class: GetParams when every control passes,
    // otherwise the text last loaded.
    QString textoAtual();

    // Fired when the keyboard focus enters the frame.
    std::function<void()> onModificado;

protected:
    virtual std::unique_ptr<qv::TQVPEquipParams> criarParams() const;
    // The frame's set, created on first use.
    qv::TQVPEquipParams& params();

private:
    std::unique_ptr<qv::TQVPEquipParams> FParams;
};

// Creates a frame owned by `pai`.
using TFabricaFrame = Tframe_QVPEquip_Params* (*)(QWidget* pai);

class TRegistroFrames {
public:
    void registrar(const QString& nome, TFabricaFrame fabrica);
    // The factory registered under `nome` in any case; null when none.
    TFabricaFrame procurar(const QString& nome) const;

private:
    std::vector<std::pair<QString, TFabricaFrame>> FFabricas;
};

inline const QString kPrefixoClasseFrame = QStringLiteral("Tframe_QVPEquip_params_");

}  // namespace qv::adm
