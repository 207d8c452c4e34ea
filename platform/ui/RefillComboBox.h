// A drop-down list that fills itself again when it is opened empty: a list read when its
// window was shown (pay periods, say) may have been empty then and have rows now.
#pragma once

#include <QComboBox>

#include <functional>

namespace plat {

class RefillComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    // How to fill the list; run when the list is opened while it holds no entry.
    void setRefill(std::function<void()> refill) { m_refill = std::move(refill); }

    void showPopup() override
    {
        if (count() == 0 && m_refill)
            m_refill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refill;
};

} // namespace plat
