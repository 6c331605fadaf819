#pragma once
// The history of one production lot, read only: every change of its weight limit and of
// its pre-labels' sample marks as the database recorded them (who, when, from what to
// what), newest first, printable as the automatic listing.
#include "framework/SingleForm5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/lang/TranslationTable.h"

#include <QString>
#include <QStringList>
#include <memory>

class TF_Listagem5;

namespace platform {
class GridTableView;
class SpeedButton;
} // namespace platform

class TF_HistoricoLote : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens the history of the lot; numeroLote names it in the caption. A database without
    // the history (never upgraded) gets historicoNaoInstalado() as a std::runtime_error.
    TF_HistoricoLote(const dbaccess::Variant& idLoteSeparacao, const QString& numeroLote,
                     QWidget* parent = nullptr);
    ~TF_HistoricoLote() override;

    platform::SpeedButton* B_Imprime = nullptr;
    platform::MenuItem* Imprime1 = nullptr;
    QWidget* grdHistorico = nullptr;
    platform::GridTableView* grdHistoricoDBTableView1 = nullptr;

    dbaccess::Query Q_Historico{QStringLiteral("Data_Base")};
    dbaccess::DataSource DS_Historico;
    platform::TranslationTable siLang_F_HistoricoLote;

    // Previews the history as the automatic listing.
    void B_ImprimeClick();
    // The automatic listing of the grid as it shows now, titled with the caption.
    std::unique_ptr<TF_Listagem5> listagem() const;

    // The statement: parameter id_lote_separacao, and the words of the four kinds of change
    // (txt_peso, txt_marcada, txt_marcada_automatica, txt_desmarcada) in the active language.
    static QStringList historicoSql();
    QString historicoNaoInstalado() const;

private:
    void buildTranslations();
    void buildGrid();
    void open(const dbaccess::Variant& idLoteSeparacao);
};

// Shows the lot's history modally and releases the window when it closes.
void showLotHistory(const dbaccess::Variant& idLoteSeparacao, const QString& numeroLote, QWidget* owner);
