// Fills an item selector with 1,000 and 10,000 captioned items the way the
// drop-downs do at each opening (inside one update, then laid out), and
// opens an image picker holding as many pictures. Every caption has to be
// measured once for the item size, so the baseline is a plain loop that
// measures each caption once with the same mini-HTML engine. The fill
// should stay a small multiple of it and grow with the items, not their
// square: 10x the items may cost about 10x the time (the issue allows 12).

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/CpuTime.h"
#include "dropdown/LumDropDownRoutines.h"
#include "dropdown/LumImagePickerDropDown.h"
#include "dropdown/LumItemSelector.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

namespace {

constexpr int kReps = 5;

// A text cache of the engine would make repeated runs over the same texts
// measure nothing; every run gets texts of its own.
int Run = 0;

String Caption(int i) { return Utf8ToString("<b>Item</b> " + std::to_string(i) + " of run " + std::to_string(Run)); }

void Fill(TLumCustomItemSelector* S, int N)
{
    ++Run;
    const TSelectorUpdate Filling(S);
    TSelectorItems* Items = S->GetItems();
    Items->Clear();
    for (int i = 0; i < N; ++i) {
        TSelectorItem* Item = Items->Add();
        Item->SetCaption(Caption(i));
        Item->SetImageIndex(i % 8);
    }
    S->UpdateSelectorPanel();
}

// Each caption measured once, as the item size needs.
void MeasureOnce(int N)
{
    ++Run;
    TBitmap Measure(1, 1);
    TCanvas* Canvas = Measure.GetCanvas();
    TSize Size;
    for (int i = 0; i < N; ++i)
        LumDropDown::DrawHTMLCaption(Canvas, Caption(i), TRect(0, 0, 1000, 500), Size, 1.0f, HWND(), false, nullptr);
}

} // namespace

int main()
{
    THeadlessSession Session;
    InstallDeviceContextFactory();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 400, 300);
    auto* Selector = new TLumCustomItemSelector(&Form);
    Selector->SetBounds(0, 0, 300, 200);
    Selector->SetParent(&Form);
    auto* Picker = new TLumImagePickerDropDown(&Form);
    Picker->SetBounds(0, 250, 150, 21);
    Picker->SetParent(&Form);
    Form.Show();
    Application->ProcessMessages();

    double FillAt[2] {}, OpenAt[2] {};
    const int Counts[2] = { 1000, 10000 };
    for (int k = 0; k < 2; ++k) {
        const int N = Counts[k];
        const auto [Fill_, Base] = benchcpu::BestOfEach(kReps, [&] { Fill(Selector, N); }, [&] { MeasureOnce(N); });
        double Open = 1e9;
        for (int Rep = 0; Rep < kReps; ++Rep) {
            ++Run;
            Picker->GetItems()->Clear();
            for (int i = 0; i < N; ++i)
                Picker->GetItems()->Add()->SetCaption(Caption(i));
            Open = std::min(Open, benchcpu::Time([&] {
                Picker->ShowDropDown();
                Picker->HideDropDown(true);
            }));
        }
        FillAt[k] = Fill_;
        OpenAt[k] = Open;
        std::printf("%6d items: selector fill %.3f s, image picker opening %.3f s, captions measured once %.3f s "
                    "(fill %.1fx, opening %.1fx the baseline)\n",
            N, Fill_, Open, Base, Fill_ / Base, Open / Base);
    }
    std::printf("10x the items: selector fill %.1fx, image picker opening %.1fx the time\n", FillAt[1] / FillAt[0],
        OpenAt[1] / OpenAt[0]);
    return 0;
}
