// The date, colour and picture dialogs.
#pragma once

#include "BaseFm.h"
#include "interfaces/PickerIntf.h"

class QCalendarWidget;
class QColorDialog;
class QLabel;
class QPushButton;
class QTreeWidget;

class TFmSelectDate : public TBaseFm, public ISelectDate
{
    Q_OBJECT
public:
    explicit TFmSelectDate(QWidget *parent = nullptr);
    bool SelectDate(TDateTime &D, const QString &Caption, bool UseGiven) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectDate>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    QCalendarWidget *Calendar = nullptr;
    QPushButton *BtnToday = nullptr, *BtnClear = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
    QLabel *LbNoDate = nullptr;  // shown while the date is cleared
    // "清除" leaves the calendar without a date until a day is chosen again.
    void clearDate();
    bool hasDate() const { return !m_cleared; }

private:
    void setCleared(bool on);
    bool m_cleared = false;
};

class TFmSetColor : public TBaseFm, public ISelectColor
{
    Q_OBJECT
public:
    explicit TFmSetColor(QWidget *parent = nullptr);
    bool SelectColor(TColor &Color) override;
    bool SetColor(const QString &Section, const QString &Ident, TColor &Color) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectColor>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    QColorDialog *Picker = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;
};

class TFmSelectPicture : public TBaseFm, public ISelectPictureDialog
{
    Q_OBJECT
public:
    explicit TFmSelectPicture(QWidget *parent = nullptr);
    bool SelectPicture(QString &FileName, bool FullPath) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectPictureDialog>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    QTreeWidget *ListFiles = nullptr;  // column "文件名"
    QLabel *Preview = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;
    QString folder() const { return m_folder; }
    void showFile(const QString &name);
    void toggleStretch();
    bool stretched() const { return m_stretch; }

protected:
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString appFolder() const;
    QString m_folder;
    bool m_stretch = false;
};
