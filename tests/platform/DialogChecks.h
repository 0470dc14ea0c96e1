#pragma once
// What a user meets in every dialog, checked the same way for the three
// programs: no label shows an "&" (a marked letter is underlined and moves
// the focus to the control the label names), and a dialog's title bar asks
// for a close box only and has room for the whole title. DialogSweep walks a program's dialogs: every modal
// dialog the program runs comes through the UI seam, is checked, and has its
// "..." buttons pressed for the dialogs behind them; modeless windows are
// checked when they appear. Each dialog's picture goes to the artifacts.
#include "DialogTitle.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace dialogcheck {

// A text as a label without a control to name shows it: every "&" stays.
inline bool HoldsAmpersand(const QString& text)
{
    return text.contains(QLatin1Char('&'));
}

// The letter a text marks ("Co&nnect" -> 'n'); 0 when none ("&&" is a literal "&").
inline QChar MarkedLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

inline std::string Name(const QWidget& w)
{
    const QString title = w.window()->windowTitle();
    return "\"" + title.toStdString() + "\" (" + w.window()->metaObject()->className() + ")";
}

// Labels of `window` that show an "&": a label with one in its text and no
// control to name, or one that names a control the keyboard cannot reach.
inline std::vector<std::string> LabelFaults(QWidget& window)
{
    std::vector<std::string> faults;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!HoldsAmpersand(text))
            continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich)
            continue;
        QWidget* buddy = label->buddy();
        if (!buddy)
            faults.push_back(Name(window) + ": label \"" + text.toStdString() + "\" shows its '&'");
        else if (buddy->window() != label->window() || !(buddy->focusPolicy() & Qt::TabFocus))
            faults.push_back(Name(window) + ": label \"" + text.toStdString() +
                             "\" names a control the keyboard cannot reach");
    }
    return faults;
}

// A dialog's title bar: a title with the system menu and the close box, no
// minimise or maximise box; a dialog or a tool window, not a frame; and wide
// enough for its whole title where a window manager adds its own boxes.
inline std::vector<std::string> FrameFaults(QWidget& window)
{
    std::vector<std::string> faults;
    const Qt::WindowFlags flags = window.windowFlags();
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    if (type != Qt::Dialog && type != Qt::Tool)
        faults.push_back(Name(window) + ": not framed as a dialog (window type 0x" +
                         QString::number(int(type), 16).toStdString() + ")");
    if (flags & Qt::WindowMinimizeButtonHint)
        faults.push_back(Name(window) + ": asks for a minimise box");
    if (flags & Qt::WindowMaximizeButtonHint)
        faults.push_back(Name(window) + ": asks for a maximise box");
    if (!(flags & Qt::WindowCloseButtonHint))
        faults.push_back(Name(window) + ": has no close box");
    if (window.isVisible() && window.width() < kv::TitleRoomWidth(window))
        faults.push_back(Name(window) + ": too narrow for its title (" + std::to_string(window.width()) + " of " +
                         std::to_string(kv::TitleRoomWidth(window)) + " pixels)");
    return faults;
}

inline QString PlainText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed();
}

// Runs a program's dialogs as a user opens them and checks each one.
class DialogSweep : public kv::RecordingUiServices {
public:
    explicit DialogSweep(std::string program) : m_program(std::move(program)), m_previous(kv::SetUiServices(this))
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            m_known.emplace_back(w);
    }
    ~DialogSweep() override { kv::SetUiServices(m_previous); }

    int RunModal(QDialog& dialog) override
    {
        kv::RecordingUiServices::RunModal(dialog);
        Visit(dialog);
        return QDialog::Rejected;
    }

    // Checks the windows that appeared since the last look (modeless
    // dialogs, windows of documents do not count: they are no dialogs).
    void LookAtNewWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (Known(w) || !w->isVisible())
                continue;
            m_known.emplace_back(w);
            if (qobject_cast<QDialog*>(w))
                Visit(*w);
        }
    }

    void Visit(QWidget& dialog)
    {
        // As the user meets it: shown, after what its showing sets up.
        const bool wasVisible = dialog.isVisible();
        const bool tour = qEnvironmentVariableIsSet("KV_TOUR");
        if (!wasVisible) {
            if (!tour)
                dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
            dialog.show();
            QApplication::processEvents();
        }
        if (tour) {
            dialog.raise();
            dialog.activateWindow();
            for (int i = 0; i < 100 && dialog.frameGeometry() == dialog.geometry(); ++i) {
                QApplication::processEvents();
                QThread::msleep(20);
            }
            // Its place once the window manager and the program leave it alone.
            QRect last;
            for (int i = 0; i < 100 && dialog.frameGeometry() != last; ++i) {
                last = dialog.frameGeometry();
                QApplication::processEvents();
                QThread::msleep(20);
            }
            QString name = QString::fromStdString(m_program + "-" + dialog.windowTitle().toStdString());
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            const QRect f = dialog.frameGeometry().adjusted(-4, -4, 4, 4);
            QProcess::execute("import", {"-window", "root", "-crop", QString("%1x%2+%3+%4").arg(f.width()).arg(f.height()).arg(std::max(0, f.x())).arg(std::max(0, f.y())), "/tmp/tour/" + name + ".png"});
        }
        const std::string title = dialog.windowTitle().toStdString();
        m_seen.insert(title);
        m_listed.insert("\"" + title + "\" " + dialog.metaObject()->className());
        for (const std::string& f : LabelFaults(dialog))
            m_faults.insert(f);
        if (qobject_cast<QDialog*>(&dialog) && !m_frames.count(dialog.metaObject()->className()))
            for (const std::string& f : FrameFaults(dialog))
                m_faults.insert(f);
        const std::string kind = dialog.metaObject()->className() + (" " + title);
        if (!m_explored.count(kind) && m_depth < 3 && !IsQtDialog(dialog)) {
            m_explored.insert(kind);
            Picture(dialog);
            // The dialogs behind its "..." buttons, each once.
            ++m_depth;
            for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
                const QPointer<QAbstractButton> button(b);
                if (button && button->isEnabled() && PlainText(button->text()).endsWith(QStringLiteral("...")))
                    button->click();
                LookAtNewWindows();
            }
            --m_depth;
        }
        if (!wasVisible) {
            dialog.hide();
            dialog.setAttribute(Qt::WA_DontShowOnScreen, false);
        }
    }

    // A window built on the dialog class that is a frame by design (a print
    // preview), with the boxes of a frame.
    void TreatAsFrame(const std::string& className) { m_frames.insert(className); }

    const std::set<std::string>& Seen() const { return m_seen; }
    const std::set<std::string>& Faults() const { return m_faults; }

    // Whether a dialog with this title was met; the sweep must have reached
    // the dialogs it is meant to look at.
    bool Met(const std::string& title) const { return m_seen.count(title) != 0; }

    std::string SeenList() const
    {
        std::string out;
        for (const std::string& s : m_listed)
            out += "\n  " + s;
        return out;
    }

private:
    // Qt's own dialogs (print, file, font, colour): checked, but their
    // buttons lead to Qt's further dialogs, not to the program's.
    static bool IsQtDialog(const QWidget& dialog)
    {
        for (const char* name : {"QPrintDialog", "QPageSetupDialog", "QFileDialog", "QColorDialog", "QFontDialog",
                                 "QMessageBox", "QPrintPreviewDialog", "QInputDialog", "QProgressDialog"})
            if (dialog.inherits(name))
                return true;
        return false;
    }

    void Picture(QWidget& dialog)
    {
        QString name = QString::fromStdString(m_program + "-dialog-" + dialog.windowTitle().toStdString());
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        dialog.grab().save(kvtest::ArtifactPath(name + ".png"));
    }

    std::string m_program;
    kv::UiServices* m_previous;
    // Windows seen; one that is gone no longer counts, though another may
    // come at its address.
    bool Known(QWidget* w) const
    {
        return std::any_of(m_known.begin(), m_known.end(), [w](const QPointer<QWidget>& k) { return k == w; });
    }

    std::vector<QPointer<QWidget>> m_known;
    std::set<std::string> m_seen;
    std::set<std::string> m_listed;
    std::set<std::string> m_explored;
    std::set<std::string> m_faults;
    std::set<std::string> m_frames;
    int m_depth = 0;
};

} // namespace dialogcheck
