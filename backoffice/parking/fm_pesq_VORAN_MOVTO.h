#pragma once
// Search of parking movements by plate and entry date.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

#include <QDate>

#include <optional>

namespace qv::ui {
class EditorData;
}

// The movements of that plate and/or entered on that day (a range on the entry time, so an
// index on it can serve); with neither, a statement that finds no row.
TConsultaPesquisa consultaPesquisaMovto(const QString& placa, const std::optional<QDate>& dataAcesso);

class Tfrm_pesq_VORAN_MOVTO : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_VORAN_MOVTO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    qv::ui::EditorData* edtDataAcesso;
};

namespace fm_pesq_VORAN_MOVTO {
// The chosen movement's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
