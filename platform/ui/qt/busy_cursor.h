#pragma once
// The busy cursor over the program's windows for the life of a scope, around work on the
// window's thread that may wait more than a second (a row another terminal holds, a printer
// port). A window opened meanwhile (a question, a message) shows the ordinary cursor while
// it is up, since it waits for the operator, not the other way round.

#include <QObject>

#include <vector>

class QEvent;
class QWidget;

namespace qv::ui {

class BusyCursor final : public QObject {
public:
    BusyCursor();
    ~BusyCursor() override;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void esquecer(const QObject* janela);

    bool m_ativo = false;
    // Windows shown while busy, each with the ordinary cursor pushed over the busy one.
    std::vector<const QObject*> m_janelas;
};

}  // namespace qv::ui
