// A drop-down list of choices that the Delete key clears (no choice: no condition).
// Each entry shows a text and holds a value.
#pragma once

#include <QComboBox>

class ClearableCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit ClearableCombo(QWidget *parent = nullptr);

    // The value of the chosen entry; empty without a choice.
    QString chosenValue() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
