// The caption step of the base window: every window loads its tables' captions here.
#include "BaseFm.h"

quint32 TBaseFm::captionLanguage() const
{
    const LogonInfo *li = Logon();
    return li && li->Language ? quint32(li->Language) : ChineseCaptions;
}

void TBaseFm::loadCaptions(const QStringList &Tables, const TDataSetList &DataSets)
{
    loadCaptions(Tables, DataSets, captionLanguage());
}

void TBaseFm::loadCaptions(const QStringList &Tables, const TDataSetList &DataSets, quint32 Language)
{
    if (ICommonFunction *cf = CommonFunction())
        cf->loadFieldProperty(Tables, DataSets, Language);
}
