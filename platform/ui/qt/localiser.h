#pragma once
// Screen texts of "lang.ini" laid over the program's windows. The file is an INI file
// (Windows-1252): each section names a window by its object name ("*" for every window),
// each key names one of its widgets by object name ("Caption" for the window's title), and
// the value is the text shown.

#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QWidget;

namespace qv::ui {

class Localiser final : public QObject {
public:
    using QObject::QObject;

    // Reads the file; false, with the texts left as they were, when it cannot be read.
    bool load(const QString& langIniPath);
    // Windows shown while active get their texts on show.
    void setActive(bool active);
    bool active() const { return m_active; }
    void setLocale(int localeId) { m_locale = localeId; }
    int locale() const { return m_locale; }

    // Lays the texts of the window's section, and of "*", over the window and its widgets.
    void apply(QWidget& window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Texts = std::vector<std::pair<QString, QString>>;
    std::map<QString, Texts> m_sections;  // upper-cased window name -> texts
    bool m_active = false;
    int m_locale = 0;
};

}  // namespace qv::ui
