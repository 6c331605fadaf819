#pragma once
// The report preview window: shows a report of the banded engine page by page before
// printing, with paging by buttons, by a page-number box and by the keyboard, a zoom
// choice, printing and a status line. The caller owns the window and the report; Execute
// shows the window modally and returns when the user closes it.
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class TNumEdit;

namespace platform {
class ContextMenu;
class MenuItem;
class SpeedButton;
} // namespace platform

namespace report {
class Report;
class ReportViewer;
} // namespace report

class TF_Preview : public QWidget {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches report (already connected to its data; not owned) to the viewer and shows
    // the window modally; returns when the window closes.
    void Execute(report::Report& report);

    // True once the report's pages were generated into the viewer for this showing.
    bool Executed = false;

    QFrame* ToolBar1 = nullptr;
    platform::SpeedButton* B_Sair = nullptr;
    platform::SpeedButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    platform::SpeedButton* SpeedButton3 = nullptr; // first page
    platform::SpeedButton* SpeedButton4 = nullptr; // prior page
    TNumEdit* NumEdit1 = nullptr;                  // the page box
    platform::SpeedButton* SpeedButton5 = nullptr; // next page
    platform::SpeedButton* SpeedButton6 = nullptr; // last page
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr; // zoom list
    report::ReportViewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Imprime1 = nullptr;
    platform::MenuItem* Irparapgina1 = nullptr;
    platform::MenuItem* Zoom1 = nullptr;
    platform::MenuItem* Sair1 = nullptr;

    // Handlers, bound to the window's events and components.
    virtual void FormShow();
    virtual void NumEdit1Enter();
    virtual void NumEdit1Exit();
    // Paging and scrolling keys of the page box; set key to 0 when handled.
    virtual void NumEdit1KeyDown(int& key, Qt::KeyboardModifiers modifiers);
    virtual void ppViewer1PageChange();
    virtual void ppViewer1StatusChange();
    virtual void SpeedButton3Click();
    virtual void SpeedButton4Click();
    virtual void SpeedButton5Click();
    virtual void SpeedButton6Click();
    virtual void AdrockComboBox1Change();
    virtual void B_ImprimeClick();
    virtual void Imprime1Click();
    virtual void B_SairClick();
    virtual void Sair1Click();
    virtual void Irparapgina1Click();
    virtual void Zoom1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void bindHandlers();
    // Writes the viewer's current page into the page box (once there are pages).
    void showCurrentPage();
};
