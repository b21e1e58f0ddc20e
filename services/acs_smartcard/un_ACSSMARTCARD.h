#pragma once
// The contactless card reader as the screens see it: the card number, the entry time an
// entry dispenser wrote on the card, the exit write and the clearing at the exit, and the
// card events. The object lives on the user-interface thread and its signals are emitted
// there, only while Auto is true.

#include <QDateTime>
#include <QObject>
#include <QString>

class TACSSMARTCARD : public QObject {
    Q_OBJECT

public:
    explicit TACSSMARTCARD(QObject* parent = nullptr);
    ~TACSSMARTCARD() override;

    QString Modelo() const { return FModelo; }
    void setModelo(const QString& value) { FModelo = value; }
    // Card events reach the screens only while this is true; a screen that reads cards
    // itself turns it off for that time.
    bool Auto() const { return FAuto; }
    void setAuto(bool value) { FAuto = value; }

    // This class has no reader: each operation answers nothing.
    virtual void iniciar();
    virtual void finalizar();
    virtual bool finalzarSmartCard();
    // A null date-time when the card carries none.
    virtual QDateTime getDataHoraEntrada();
    virtual bool setDataHoraSaida(const QDateTime& prDataHoraSaida);
    virtual bool limparSmartCard();
    // The card number as decimal text; empty when there is no card that authenticates.
    virtual QString getNumSmartCard();
    virtual QString getModeloSmartCard();
    virtual bool DetecarEquipamento();

signals:
    void SemCartao();
    void ComCartao();

private:
    QString FModelo;
    bool FAuto = false;
};
