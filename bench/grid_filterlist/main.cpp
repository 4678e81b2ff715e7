// Opening a filter check list: BuildFilterList (check list, AutoSize) for
// the 20,000 distinct values of one column of a 100,000 x 15 grid whose
// column holds a condition of 200 checked values; against a plain
// TCheckListBox filled with the same texts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 15;
constexpr int kDistinct = 20000;
constexpr int kChecked = 200;
constexpr int kReps = 5;
constexpr int kColumn = 3;

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The column's value number v as a city-like text; a few hold a space (and
// so carry a quoted condition behind a tab, as the value collector makes).
String Value(int v) { return (v % 7 == 0 ? u"Port " : u"Town") + IntToStr(v); }

String Entry(int v)
{
    const String t = Value(v);
    return t.find(u' ') == String::npos ? t : t + u"\t\"" + t + u"\"";
}

} // namespace

int main()
{
    THeadlessSession Session({ 1400, 1000 });
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetPosition(poDesigned);
    Form->SetBounds(0, 0, 1200, 900);
    auto* Grid = new TDedOzovedUrad(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 1100, 800);
    Grid->SetColCount(kCols);
    Grid->SetRowCount(kRows + 1);
    Grid->BeginUpdate();
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            Grid->SetCells(c, r, c == kColumn ? Value(r % kDistinct) : IntToStr(r * kCols + c));
    Grid->EndUpdate();
    Form->Show();
    Application->ProcessMessages();

    // What collecting the column's values leaves in FilterList (sorted).
    TStringList* List = Grid->GetFilterList();
    List->SetSorted(false);
    List->Clear();
    for (int v = 0; v < kDistinct; ++v)
        List->Add(Entry(v));
    // The condition of 200 checked values, as the check list builds it.
    String Name;
    for (int i = 0; i < kChecked; ++i)
        Name += (i ? u"|" : u"") + Value(i * (kDistinct / kChecked));
    TFilterData* Condition = Grid->GetFilter()->Add();
    Condition->SetColumn(kColumn);
    Condition->SetFriendlyName(Name);
    Grid->SetFilterDropDownCheck(true);
    Grid->GetFilterDropDown()->SetAutoSize(true);
    Grid->SetFilterCol(kColumn);

    auto* Plain = new TCheckListBox(Form.get());
    Plain->SetParent(Form.get());
    Plain->SetBounds(0, 0, 200, 300);

    double Build = 1e9, Baseline = 1e9;
    int CheckedSeen = 0;
    for (int rep = 0; rep < kReps; ++rep) {
        auto t = std::chrono::steady_clock::now();
        TStrings* Items = Plain->GetItems();
        Items->BeginUpdate();
        Items->Clear();
        for (int i = 0; i < List->GetCount(); ++i) {
            const String e = List->GetStrings(i);
            Items->Add(e.substr(0, e.find(u'\t')));
        }
        Items->EndUpdate();
        Baseline = std::min(Baseline, Seconds(t));

        t = std::chrono::steady_clock::now();
        Grid->BuildFilterList(kColumn, 0);
        Build = std::min(Build, Seconds(t));
        Grid->GetDropCheckList()->SetVisible(false);
    }
    for (int i = 0; i < Grid->GetDropCheckList()->GetCount(); ++i)
        CheckedSeen += Grid->GetDropCheckList()->GetChecked(i);

    std::printf("BuildFilterList (check list, AutoSize): %d distinct values of a %d x %d grid, %d checked "
                "(best of %d; %d items checked)\n",
        kDistinct, kRows, kCols, kChecked, kReps, CheckedSeen);
    std::printf("  BuildFilterList %8.2f ms   plain TCheckListBox fill %8.2f ms   ratio %5.2f (goal <= 3)\n",
        Build * 1000, Baseline * 1000, Build / Baseline);
    return 0;
}
