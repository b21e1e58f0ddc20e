#pragma once
// The named parameters of one piece of access equipment and their text form, the value of
// ACS_EQUIPAMENTO.TX_PARAMS that the administration program writes and the service reads.

#include "core/un_conversao.h"
#include "platform/error/error_text.h"

#include <QString>

#include <map>

namespace qv {

// A parameter set refused a value it was given or a text it was asked to load.
class EquipParamsError : public TextError {
public:
    using TextError::TextError;
};

// Parameters of one equipment by name, kept in ascending order of name (exact, by character
// code), each name and value of at most kMaxParamLength characters. A typed read of a
// missing parameter stores its default, so the text form lists every parameter a program
// has consulted.
class TQVPEquipParams {
public:
    static constexpr qsizetype kMaxParamLength = 100;
    static constexpr QLatin1StringView kColumnName{"nm_param"};
    static constexpr QLatin1StringView kColumnValue{"vl_param"};

    TQVPEquipParams() = default;
    virtual ~TQVPEquipParams() = default;
    TQVPEquipParams(const TQVPEquipParams&) = default;
    TQVPEquipParams& operator=(const TQVPEquipParams&) = default;
    TQVPEquipParams(TQVPEquipParams&&) = default;
    TQVPEquipParams& operator=(TQVPEquipParams&&) = default;

    virtual void inicializar();

    // The text form: a header line "nm_param" TAB "vl_param", then one line per parameter
    // (name TAB value), every line ended by CR LF.
    QString Params() const;
    // Replaces the set with the parameters of a text form; a text of only blanks and line
    // breaks leaves the set as it is. A line whose field count differs from the header's
    // throws EquipParamsError and leaves the set as it was before the call. Values and names
    // longer than kMaxParamLength are cut. Does not touch Modificado.
    void setParams(const QString& text);

    // Command port of the equipment thread (NU_PORTASERVICO, default 6000).
    int PortaServico();
    void setPortaServico(int value);

    // True once anything was stored, a default stored by a read included.
    bool Modificado() const { return FModificado; }

protected:
    // The stored value, or the default after storing it.
    QString getParam(const QString& name, const QString& defaultValue);
    // Throws ConversionError when the stored value is not a whole number.
    int getParamInt(const QString& name, int defaultValue);
    // Throws EquipParamsError for a name or value that the text form could not carry back:
    // one holding a TAB, CR or LF, or longer than kMaxParamLength.
    void setParam(const QString& name, const QString& value);
    void setParamInt(const QString& name, int value);

private:
    std::map<QString, QString> FDataSetParams;
    bool FModificado = false;
};

}  // namespace qv
