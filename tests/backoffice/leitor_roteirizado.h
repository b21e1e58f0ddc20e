#pragma once
// A card reader that answers the numbers queued, then nothing, and counts the releases.

#include "services/acs_smartcard/un_ACSSMARTCARD.h"

#include <QString>

#include <deque>
#include <utility>

namespace qv::test {

class LeitorRoteirizado : public TACSSMARTCARD {
public:
    explicit LeitorRoteirizado(std::deque<QString> leituras) : m_leituras(std::move(leituras)) {}
    QString getNumSmartCard() override
    {
        if (m_leituras.empty()) return {};
        QString n = m_leituras.front();
        m_leituras.pop_front();
        return n;
    }
    bool finalzarSmartCard() override
    {
        ++liberacoes;
        return true;
    }
    int liberacoes = 0;

private:
    std::deque<QString> m_leituras;
};

}  // namespace qv::test
