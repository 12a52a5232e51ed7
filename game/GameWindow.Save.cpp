// The save file: one number, the index of the day the player plays next,
// written by "SALVARE JOC" on the end-of-day page and read by the title
// screen; and the save animation that goes with it.
#include "game/GameWindow.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "game/TerminalLayout.h"
#include "game/EngineGlobal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Room for a UTF-16 byte-order mark and a signed number of a few digits.
constexpr int MaxSaveBytes = 32;

} // namespace

void TWindow::ConnectSave()
{
    OnClick(Btn_SaveGame, &TWindow::SaveGameClicked);
    connect(SaveAnimation, &TAnimationController::OnStart, this, &TWindow::SaveAnimationStarted);
    connect(SaveAnimation, &TAnimationController::OnStep, this, &TWindow::SaveAnimationStep);
    connect(SaveAnimation, &TAnimationController::OnFinish, this, &TWindow::SaveAnimationFinished);
}

void TWindow::ReportError(const QString& message)
{
    QMessageBox::critical(this, QCoreApplication::applicationName(), message);
}

// --- the file ------------------------------------------------------------------------

QString TWindow::GetSaveFilePath() const
{
    return SaveFolder + QStringLiteral("savefile.dat");
}

bool TWindow::HasSaveFile() const
{
    return QFileInfo(GetSaveFilePath()).isFile();
}

void TWindow::SaveGame()
{
    const QString path = GetSaveFilePath();
    QFile file(path);
    // Plain ASCII digits, no byte-order mark, no line end.
    const QByteArray digits = QByteArray::number(CurrentDayIndex);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(digits) != digits.size() || !file.flush())
        throw ESaveFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()).toStdString());
}

int TWindow::LoadSaveFile() const
{
    const QString path = GetSaveFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESaveFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
    // A day index is a digit or two: what the file holds beyond a few bytes
    // is never read, and a file that long is no save.
    QByteArray bytes(MaxSaveBytes + 1, Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read < 0)
        throw ESaveFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()).toStdString());
    if (read > MaxSaveBytes)
        return -1;
    bytes.truncate(int(read));
    // A byte-order mark chooses the encoding; otherwise the bytes are ANSI text.
    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes))
        text = QStringDecoder(*encoding).decode(bytes);
    else
        text = QString::fromLatin1(bytes);
    // The whole text must be a number: no blanks, no line break.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!integer.match(text).hasMatch())
        return -1;
    bool ok = false;
    const int day = text.toInt(&ok);
    // A number that is no day of the campaign would load nothing and boot
    // into whatever day happens to be current: it counts as no save.
    if (!ok || day < 0 || day >= Days().size())
        return -1;
    return day;
}

void TWindow::ReadSaveForTitle()
{
    const bool exists = HasSaveFile();
    Btn_LoadSave->setEnabled(exists);
    if (!exists)
        return;  // the save box keeps its last text
    int day = -1;
    try {
        day = LoadSaveFile();
    } catch (const ESaveFileError& error) {
        // Reported, and the title screen still opens.
        Btn_LoadSave->setEnabled(false);
        ReportError(QString::fromStdString(error.what()));
        return;
    }
    if (day == -1) {
        Btn_LoadSave->setEnabled(false);
        Save_Name->setText(QStringLiteral("Ziua 0"));
        return;
    }
    LoadSaveTag = day;
    Save_Name->setText(QStringLiteral("Ziua %1").arg(day + 1));
}

void TWindow::SaveGameClicked()
{
    // One save per visit of the end-of-day page, which has already loaded
    // the next day: that is the number written.
    Btn_SaveGame->setEnabled(false);
    try {
        SaveGame();
    } catch (const ESaveFileError& error) {
        ReportError(QString::fromStdString(error.what()));
        return;
    }
    SaveAnimation->Start();
}

// --- the save animation -------------------------------------------------------------------
//
// The save icon spirals one turn from the middle of the page's right edge into
// its centre, "Salvat!" shows under it for a second, and it spirals out again.

void TWindow::SaveAnimationStarted()
{
    // The icon is square; its glyph decides the size.
    const QSize hint = Label44->sizeHint();
    const int side = std::max(hint.width(), hint.height());
    Label44->resize(side, side);
    Panel11->show();
    Panel11->raise();
}

void TWindow::SaveAnimationStep()
{
    const double v = SaveAnimation->CurrentValue();
    const double end = SaveAnimation->EndValue();
    const int w = Page_Action->width() / 2;
    const int h = Page_Action->height() / 2;
    const double r = (360 - v) / end * w;
    const double radians = v * std::numbers::pi / 180;
    const int side = Label44->width();
    Label44->move(w + int(std::nearbyint(r * std::cos(radians))) - side / 2,
                  h + int(std::nearbyint(r * std::sin(radians))) - side / 2);
}

void TWindow::SaveAnimationFinished()
{
    SaveAnimation->SetInverse(!SaveAnimation->Inverse());
    const bool forwardDone = SaveAnimation->Inverse();
    if (!forwardDone) {
        Panel11->hide();
        return;
    }
    Action_Saved->adjustSize();
    Action_Saved->move(Label44->x(), Label44->y() + Label44->height());
    Action_Saved->show();
    Sound_Effect(QStringLiteral("saved"));
    if (!Wait(1000))
        return;
    Action_Saved->hide();
    SaveAnimation->Start();
}
