#pragma once
// The program's application object: the title, icon and window font of every
// window, and the one place where a failed event handler is caught and shown.
//
// Contract:
//  - The windows run every handler of theirs through HandleEvent (Bind
//    connects one so): an error that leaves a handler ends in the error box,
//    never in Qt.
//  - A change of the regional settings reloads the log's date formats.
// Not done here: the title's text (the start-up in Unit1 sets it), the
// windows, and the process around them (Startup.h).

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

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

    // The window the error box belongs to when no window is active.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // The error box: releases the mouse, disables every visible and enabled
    // window while a stop box with the title as caption and message + "."
    // as text is open, then enables exactly those windows again and activates
    // the window that was active before. The box is that window's (the main
    // window's when none was active), and modal to the whole program.
    void ShowException(const QString& message);

protected:
    bool event(QEvent* event) override;

private:
    QString title_;
    QPointer<QWidget> mainWindow_;
};
