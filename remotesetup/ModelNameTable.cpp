/*
 * Maps a model number and variant to a string id through the two-row table, and builds a
 * name-and-version line from that id. Every text comes from LoadLangString of the chosen id; any
 * non-zero variant picks the second row.
 */
#include "remotesetup/ModelNameTable.h"

#include "lang/LanguageFile.h"

const UINT ModelNameTable[2][10] = {
    {kStrUnknownModel, kStrUnknownModel, kStrUnknownModel, 21008, 21009, 21010, 21011, 21012, 21017, 21019},
    {kStrUnknownModel, kStrUnknownModel, kStrUnknownModel, 21013, 21014, 21015, 21016, 21012, 21018, 21020},
};

UINT ModelNameId(int model, int variant)
{
    if (model < 0 || model > 9)
        return kStrUnknownModel;
    return ModelNameTable[variant ? 1 : 0][model];
}

QString ModelName(int model, int variant)
{
    return LoadLangString(ModelNameId(model, variant));
}

QString FormatModelVersion(WORD model, WORD variant, BYTE version, BYTE build, WORD revision)
{
    if (model < 3 || model > 9)
        return LoadLangString(kStrUnknownModel);
    const QString name = ModelName(model, variant);
    // Version 0x21 with build 5 and revision 0x12 reads "2.1.5 (Rev 2.2)"; 0xFFFF leaves the
    // revision out.
    if (revision == 0xFFFF)
        return name + QString::asprintf("  %d.%d.%d ", version >> 4, version & 0x0F, build);
    return name + QString::asprintf("  %d.%d.%d (Rev %d.%d)", version >> 4, version & 0x0F, build, (revision >> 4) + 1, revision & 0x0F);
}
