#pragma once
// The base of screens that show one dataset or one report: the exit button first on the
// tool bar, its context-menu item with the Esc shortcut, and the rule that Enter moves to
// the next control. Descendants override the handlers and call the base's first.
#include "framework/GlobalForm5.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"

#include <QChar>

namespace platform {
class SpeedButton;
}

class TF_Single_Form5 : public TF_Global_Form5, public platform::KeyPreview {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    platform::SpeedButton* B_Sair = nullptr;
    platform::ContextMenu* PopupMenu3 = nullptr;
    platform::MenuItem* Sair1 = nullptr;

    // Runs the creation handler once, after every constructor has run (a constructor
    // cannot reach a descendant's override). createForm5 calls it; showing the form runs
    // it when nobody did.
    void afterConstruction();

    // Handlers, bound to the form's events and components.
    virtual void FormCreate();
    virtual void FormShow();
    // Runs when the form is released (deleted from the event loop).
    virtual void FormDestroy();
    // A typed character, before the focused control sees it; set key to QChar() to swallow it.
    virtual void FormKeyPress(QChar& key);
    virtual void B_SairClick();
    virtual void Sair1Click();

    bool previewKeyPress(QKeyEvent& event) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool created_ = false;
    bool destroyed_ = false;
};

// Creates a form owned by the module's application object and runs its creation handler.
template <class T, class... A> T* createForm5(A&&... args) {
    T* form = platform::Application::instance().createForm<T>(std::forward<A>(args)...);
    form->afterConstruction();
    return form;
}
