#pragma once
// Start-up, the application object with its error box, and the main window.

#include "AskState.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class Tmain;
}

namespace Unit1 {

inline constexpr char AppTitle[] = "Quenwick Varolune";
// The name of the desktop entry in packaging/, without ".desktop".
inline constexpr char DesktopEntryId[] = "com.example.QuenwickVarolune";

// The program's application object: title, icon and window font for every
// window, and the one place where a failed event handler is caught and shown.
class Application final : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    static Application& Instance();

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // Runs one event handler to its end. Whatever it throws stops here and is
    // shown in the error box; nothing thrown ever travels on into Qt.
    void HandleEvent(const std::function<void()>& handler) noexcept;

    // Binds a handler of a window to a signal of one of its controls or menu
    // items, through HandleEvent.
    template <typename Sender, typename Signal, typename Receiver>
    void Bind(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
    {
        QObject::connect(sender, signal, receiver, [this, receiver, handler] {
            HandleEvent([receiver, handler] { (receiver->*handler)(); });
        });
    }

    // The error box: releases the mouse, disables every visible and enabled
    // window while a stop box with the title as caption and message + "."
    // as text is open, then enables exactly those windows again and activates
    // the window that was active before.
    void ShowException(const QString& message);

protected:
    bool event(QEvent* event) override;

private:
    QString title_;
};

// The main window: the question, the answer, the name and the save choice,
// which together are the state the Ask command works on.
class Tmain final : public QMainWindow, public AskState {
    Q_OBJECT

public:
    explicit Tmain(QWidget* parent = nullptr);
    ~Tmain() override;

    std::string QuestionText() const override;
    void SetQuestionText(const std::string& text) override;
    std::string NameText() const override;
    std::string AnswerText() const override;
    void SetAnswerText(const std::string& text) override;
    bool SaveFlag() const override;

    void BitBtn1Click();
    void Exit1Click();
    void Scores1Click();
    void About1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::Tmain> ui_;
};

// The latest main window.
extern QPointer<Tmain> main;

// The whole program: date settings, application object, main window, event
// loop. Returns the process's exit code.
int Run(int& argc, char** argv);

}  // namespace Unit1
