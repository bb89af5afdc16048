// The language texts with a full language file: every built-in string id
// translated, a section for each of 120 dialogs with 25 controls, and 400
// menu items (about the size of a complete translation). Times the lookup a
// tooltip makes (one text) and a change of language file followed by reading
// every string once, as the windows do when they take the new language.
#include "lang/LanguageFile.h"
#include "lang/StringTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString WriteFullLanguageFile(const QString& path, const QString& prefix)
{
    QByteArray text = "[StringTable]\r\n";
    for (UINT id : ResStringIds()) {
        QString value = prefix + LoadResString(id);
        value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text += QString::number(id).toUtf8() + '=' + value.toUtf8() + "\r\n";
    }
    for (int dialog = 0; dialog < 120; ++dialog) {
        text += "\r\n[Dialog(" + QByteArray::number(5000 + dialog) + ")]\r\nCaption=" + prefix.toUtf8() + "Dialog " +
                QByteArray::number(dialog) + "\r\n";
        for (int control = 0; control < 25; ++control)
            text += QByteArray::number(4000 + control) + '=' + prefix.toUtf8() + "Control " + QByteArray::number(control) + "\r\n";
    }
    text += "\r\n[MenuString]\r\n";
    for (int menu = 0; menu < 20; ++menu)
        for (int item = 0; item < 20; ++item)
            text += QByteArray::number(5500 + menu) + '_' + QByteArray::number(item / 5) + '_' + QByteArray::number(item % 5) + '=' +
                    prefix.toUtf8() + "Item\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

struct Files {
    QTemporaryDir folder;
    QString first;
    QString second;
    QList<UINT> ids;
    Files()
    {
        first = WriteFullLanguageFile(folder.filePath(QStringLiteral("First.ini")), QStringLiteral("A "));
        second = WriteFullLanguageFile(folder.filePath(QStringLiteral("Second.ini")), QStringLiteral("B "));
        ids = ResStringIds();
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void BM_TooltipText(benchmark::State& state)
{
    Files& files = TheFiles();
    SetLanguageFile(files.first);
    const UINT id = files.ids.back();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLangString(id));
    state.counters["file KB"] = double(QFile(files.first).size()) / 1024;
    SetLanguageFile(QString());
}
BENCHMARK(BM_TooltipText);

void BM_LanguageChangeAndEveryText(benchmark::State& state)
{
    Files& files = TheFiles();
    bool first = false;
    for (auto _ : state) {
        first = !first;
        SetLanguageFile(first ? files.first : files.second);
        for (UINT id : files.ids)
            benchmark::DoNotOptimize(LoadLangString(id));
    }
    state.counters["texts"] = double(files.ids.size());
    SetLanguageFile(QString());
}
BENCHMARK(BM_LanguageChangeAndEveryText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
