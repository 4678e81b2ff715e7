/*
 * Tests the message boxes, message dialogs, input queries and file dialogs. Most tests queue
 * answers in a TDialogAnswers and read back what each dialog was shown with, so no window has to
 * be driven. The FileDialogs fixture instead runs a real dialog and plays steps from
 * Application->OnIdle, finding the dialog's parts by component name. Each FileDialogs test starts
 * from a temporary folder that holds two CSV files differing in case, a text file, a hidden file,
 * a hidden folder and a subfolder with a CSV of its own. Tests that set the application title
 * clear it again before they end.
 */
#include "platform/vcl/Dialogs.h"

#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/rtl/FileUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrls_List.h"
#include "tests/platform/vcl/SimpleControlsFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Dialogs = SimpleControls;

using Buttons = std::vector<String>;

} // namespace

TEST_F(Dialogs, MessageBoxesShowThePlatformButtonSetsAndTheDefaultAnswers)
{
    struct Case {
        UINT type;
        Buttons buttons;
        int defaultAnswer;
        TMessageDialogType icon;
    };
    // Each case pairs a MessageBox type with its expected button captions, its icon as a
    // TMessageDialogType, and the answer returned when nothing is queued, which is the default
    // button. MB_DEFBUTTON3 on Yes/No/Cancel gives IDCANCEL, while MB_DEFBUTTON4 on a one-button
    // box falls back to IDOK. A type without an icon flag shows as mtCustom.
    const Case cases[] = {
        { MB_OK, { u"OK" }, IDOK, mtCustom },
        { MB_OKCANCEL | MB_ICONQUESTION, { u"OK", u"Cancel" }, IDOK, mtConfirmation },
        { MB_ABORTRETRYIGNORE | MB_ICONERROR, { u"&Abort", u"&Retry", u"&Ignore" }, IDABORT, mtError },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, { u"&Yes", u"&No", u"Cancel" }, IDCANCEL, mtCustom },
        { MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, { u"&Yes", u"&No" }, IDNO, mtWarning },
        { MB_RETRYCANCEL | MB_ICONINFORMATION, { u"&Retry", u"Cancel" }, IDRETRY, mtInformation },
        { MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, { u"Cancel", u"&Try Again", u"&Continue" }, IDTRYAGAIN, mtCustom },
        { MB_OK | MB_DEFBUTTON4, { u"OK" }, IDOK, mtCustom }, // a default past the last button
    };
    // Nothing is queued before the loop, so every call returns the answer the box picks itself;
    // Last() is the record of the box just shown.
    TDialogAnswers answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBox(nullptr, u"Text", u"Caption", c.type), c.defaultAnswer);
        EXPECT_EQ(answers.Last().Kind, TDialogKind::MessageBox);
        EXPECT_EQ(answers.Last().Buttons, c.buttons);
        EXPECT_EQ(answers.Last().DlgType, c.icon);
        EXPECT_EQ(answers.Last().Text, u"Text");
    }
    // An empty caption reads "Error"; an answer is passed back as given.
    answers.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"Sure?", String(), MB_YESNO), IDNO);
    EXPECT_EQ(answers.Last().Caption, u"Error");
    // An answer the box has no button for is a mistake of the caller.
    answers.Answer(IDRETRY);
    EXPECT_THROW(MessageBox(nullptr, u"x", u"y", MB_OKCANCEL), EInvalidOperation);
}

TEST_F(Dialogs, MessageDialogsTakeCaptionsFromTheirTypeAndButtonsFromTheSet)
{
    Application->SetTitle(u"QTX");
    struct Case {
        TMessageDialogType type;
        TMessageDialogButtons buttons;
        String caption;
        Buttons shown;
        String defaultButton;
    };
    // The caption comes from the type, and mtCustom takes the application title set just above. An
    // empty button set still shows OK, and the first button shown is the default. For
    // mbYesAllNoAllCancel the expected order puts Cancel before the two "to All" buttons.
    const Case cases[] = {
        { mtWarning, mbOKCancel, u"Warning", { u"OK", u"Cancel" }, u"OK" },
        { mtError, { mbAbort, mbIgnore }, u"Error", { u"&Abort", u"&Ignore" }, u"&Abort" },
        { mtInformation, { mbOK }, u"Information", { u"OK" }, u"OK" },
        { mtConfirmation, mbYesNoCancel, u"Confirm", { u"&Yes", u"&No", u"Cancel" }, u"&Yes" },
        { mtCustom, mbYesAllNoAllCancel, u"QTX", { u"&Yes", u"&No", u"Cancel", u"N&o to All", u"Yes to &All" },
            u"&Yes" },
        { mtCustom, {}, u"QTX", { u"OK" }, u"OK" },
    };
    TDialogAnswers answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.caption));
        MessageDlg(u"Message", c.type, c.buttons, 0);
        EXPECT_EQ(answers.Last().Caption, c.caption);
        EXPECT_EQ(answers.Last().Buttons, c.shown);
        EXPECT_EQ(answers.Last().DefaultButton, c.defaultButton);
        EXPECT_EQ(answers.Last().DlgType, c.type);
    }
    // Answers are used in the order they were queued: mrNo goes to MessageDlg and mrCancel to
    // MessageDlgPos. The third call finds the queue empty and returns its default, which is given
    // here as mbCancel.
    answers.Answer(mrNo).Answer(mrCancel);
    EXPECT_EQ(MessageDlg(u"Save?", mtConfirmation, mbYesNoCancel, 0), mrNo);
    EXPECT_EQ(MessageDlgPos(u"Save?", mtConfirmation, mbYesNoCancel, 0, 10, 10), mrCancel);
    EXPECT_EQ(MessageDlg(u"Save?", mtConfirmation, mbYesNoCancel, 0, mbCancel), mrCancel); // the default
    ShowMessage(u"Done");
    EXPECT_EQ(answers.Last().Text, u"Done");
    EXPECT_EQ(answers.Last().Buttons, Buttons { u"OK" });
    // The title is cleared so that later tests do not get "QTX" as their mtCustom caption.
    Application->SetTitle(String());
}

TEST_F(Dialogs, TheApplicationsMessagesAndExceptionsGoThroughTheDialogs)
{
    // InstallDialogs runs before the calls through Application, which the test expects to reach
    // the recorded dialogs.
    InstallDialogs();
    Application->SetTitle(u"QTX");
    TDialogAnswers answers;
    answers.Answer(IDCANCEL);
    // The plain MessageBox above read "Error" for an empty caption; Application->MessageBox is
    // expected to use the application title instead.
    EXPECT_EQ(Application->MessageBox(u"Go on?", String(), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(answers.Last().Caption, u"QTX");
    // An exception shown by the application arrives as an mtError dialog whose text is the
    // exception's message.
    Application->ShowException(Exception(u"Data cannot be saved!"));
    EXPECT_EQ(answers.Last().Text, u"Data cannot be saved!");
    EXPECT_EQ(answers.Last().DlgType, mtError);
    Application->SetTitle(String());
}

TEST_F(Dialogs, InputQueryReturnsTheTextOnlyWhenConfirmed)
{
    TDialogAnswers answers;
    struct Case {
        TModalResult answer;
        String typed;
        bool confirmed;
        String value;
    };
    // The dialog always receives the caller's current value ("start"). The caller's variable takes
    // the typed text only on mrOk, even when that text is empty. On cancel it keeps "start" and
    // InputQuery returns false.
    const Case cases[] = {
        { mrOk, u"5", true, u"5" },
        { mrOk, String(), true, String() },
        { mrCancel, u"ignored", false, u"start" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.typed));
        answers.Answer(c.answer, c.typed);
        String value = u"start";
        EXPECT_EQ(InputQuery(u"Interval", u"Seconds:", value), c.confirmed);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(answers.Last().Kind, TDialogKind::InputQuery);
        EXPECT_EQ(answers.Last().Value, u"start");
        EXPECT_EQ(answers.Last().Text, u"Seconds:");
    }
    // InputBox returns its default when cancelled and the typed text when confirmed.
    answers.Answer(mrCancel);
    EXPECT_EQ(InputBox(u"Name", u"Your name:", u"anonymous"), u"anonymous");
    answers.Answer(mrOk, u"Ann");
    EXPECT_EQ(InputBox(u"Name", u"Your name:", u"anonymous"), u"Ann");
}

// Without a hook the dialog runs modally: keys reach its buttons.
TEST_F(Dialogs, AModalDialogAnswersEnterWithTheDefaultAndEscapeWithCancel)
{
    struct Case {
        TMessageDialogButtons buttons;
        WORD key;
        int expected;
    };
    // Enter picks the default, which is the first button. Escape picks Cancel when the set has it,
    // otherwise No, and a lone OK answers Escape with mrOk.
    const Case cases[] = {
        { mbYesNoCancel, VK_RETURN, mrYes },
        { mbYesNoCancel, VK_ESCAPE, mrCancel },
        { mbYesNo, VK_ESCAPE, mrNo },
        { { mbOK }, VK_ESCAPE, mrOk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int activations = 0;
        // The key is pressed only on the first activation that has an active form, so later
        // changes such as the dialog closing send nothing. The handler captures c and activations
        // by reference, so it is removed at the end of each pass before they go out of scope.
        Screen->OnActiveFormChange = [&](TObject*) {
            if (Screen->GetActiveForm() && ++activations == 1)
                Headless::Key(c.key);
        };
        EXPECT_EQ(MessageDlg(u"Really?", mtConfirmation, c.buttons, 0), c.expected);
        Screen->OnActiveFormChange = nullptr;
    }
}

class FileDialogs : public Dialogs {
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        // dir ends in a path delimiter, so names can be appended to it directly, as every test
        // does.
        dir = IncludeTrailingPathDelimiter(Utf8ToString(folder.path().string()));
        ForceDirectories(dir + u"sub");
        ForceDirectories(dir + u".cache");
        // The files cover a different case (b.CSV), another filter (notes.txt), a hidden file, and
        // a CSV inside sub that must not show in the top-level list.
        for (const char* name : { "a.csv", "b.CSV", "notes.txt", ".hidden.csv", "sub/inner.csv" })
            std::ofstream(StringToUtf8(dir) + name) << "x";
    }
    void TearDown() override
    {
        // The OnIdle handler set by RunSteps captures that method's locals by reference. Clearing
        // it here as well covers a run that left RunSteps by an exception from Execute.
        Application->OnIdle = nullptr;
        Dialogs::TearDown();
    }

    using TStep = std::function<void(TCustomForm&)>;
    // Runs a file dialog for real and plays the steps against the active
    // window (the dialog, or a message it shows), each once everything the
    // step before caused has been handled. A step that fails to find its
    // way, or a dialog still open after the last step, fails the test and
    // closes what is open.
    static bool RunSteps(TOpenDialog& dialog, const std::vector<TStep>& steps)
    {
        // next indexes the step to run. Once failed is set, no further steps run, whether a step
        // failed or the dialog outlived its steps.
        std::size_t next = 0;
        bool failed = false;
        TCustomForm* form = nullptr; // the dialog's own, active at the first step
        // Each idle call runs at most one step and then returns, so the next step runs only on a
        // later idle call, after the messages the step caused. done is set false on every path.
        Application->OnIdle = [&](TObject*, bool& done) {
            TCustomForm* f = Screen->GetActiveForm();
            done = false;
            if (!failed && f && next < steps.size()) {
                // The first active form seen is remembered as the dialog's own, so it can still be
                // cancelled when no form is active.
                if (!form)
                    form = f;
                SCOPED_TRACE(testing::Message() << "step " << next + 1);
                try {
                    // next is advanced before the step runs, so a step that throws still counts
                    // and is not retried.
                    steps[next++](*f);
                    return;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            } else if (!failed) {
                // This branch is reached when steps remain but no form is active, or when every
                // step has run and a form is still active.
                ADD_FAILURE() << (f ? "the dialog is still open after the last step" : "no window is active");
            }
            failed = true;
            // Once failed is set, every idle call sets mrCancel on the active form, or on the
            // remembered dialog form, until the modal loop ends.
            if (TCustomForm* open = f ? f : form)
                open->SetModalResult(mrCancel);
        };
        const bool chosen = dialog.Execute();
        Application->OnIdle = nullptr;
        // Fewer steps run than were given means the dialog closed while steps remained.
        EXPECT_EQ(next, steps.size()) << "the dialog closed before the last step";
        return chosen;
    }
    template<class C>
    static C& Part(TCustomForm& form, const char16_t* name)
    {
        // Parts are looked up by component name and type. A missing part, or one of another type,
        // throws, and RunSteps reports it.
        auto* c = dynamic_cast<C*>(form.FindComponent(name));
        if (!c)
            throw std::runtime_error("the dialog has no " + StringToUtf8(name));
        return *c;
    }
    static std::vector<String> Lines(TListBox& list)
    {
        std::vector<String> lines;
        for (int i = 0; i < list.GetCount(); ++i)
            lines.push_back(list.GetItems()->GetStrings(i));
        return lines;
    }
    static TPoint ItemPoint(TListBox& list, const String& item)
    {
        const int i = list.GetItems()->IndexOf(item);
        if (i < 0)
            throw std::runtime_error("no line " + StringToUtf8(item));
        // Returns the centre of the item's rectangle in screen coordinates; for example, an item
        // rectangle of (0, 16, 100, 32) gives client point (50, 24) before ClientToScreen.
        const TRect r = list.ItemRect(i);
        return list.ClientToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    }
    // Alt+F puts the focus into the path field with its text selected; keys
    // go where the focus is when they are pressed, so the typing waits for it.
    static void TypeFolder(const String& path)
    {
        Headless::Key('F', false, false, true);
        Pump();
        Headless::Type(path);
        Headless::Key(VK_RETURN);
    }

    // folder owns the temporary directory, and dir is its path as a String with a trailing
    // delimiter.
    testsupport::TempDir folder;
    String dir;
};

TEST_F(FileDialogs, OpenChecksTheFileExistsAndSaveAddsTheExtensionAndAsksBeforeReplacing)
{
    TDialogAnswers answers;
    TOpenDialog open(nullptr);
    open.SetInitialDir(dir);
    open.SetFilter(u"CSV database or excel text file|*.csv|Text file|*.txt");
    open.SetOptions({ ofFileMustExist });
    // Answers go to the dialogs in the order they come up.
    answers.Answer(mrOk, u"missing.csv").Answer(IDOK).Answer(mrOk, u"a.csv");
    const bool opened = open.Execute();
    ASSERT_TRUE(opened);
    EXPECT_EQ(open.GetFileName(), dir + u"a.csv");
    ASSERT_EQ(answers.Count(), 3); // the open dialog, "not found", the open dialog again
    EXPECT_EQ(answers.Shown()[0].Kind, TDialogKind::OpenFile);
    EXPECT_EQ(answers.Shown()[0].Caption, u"Open");
    EXPECT_EQ(answers.Shown()[0].InitialDir, dir);
    EXPECT_NE(answers.Shown()[1].Text.find(u"File not found."), String::npos);

    answers.Clear();
    TSaveDialog save(nullptr);
    save.SetInitialDir(dir);
    save.SetDefaultExt(u".csv");
    save.SetTitle(u"Save data as...");
    // With ofOverwritePrompt, a name that already exists asks before it is taken.
    save.SetOptions({ ofOverwritePrompt });
    struct Case {
        String typed;
        std::vector<TModalResult> prompts; // answers to the replace question
        bool saved;
        String expected;
    };
    // Each case queues the typed name and then any answers to the replace question. A question or
    // reopened dialog that finds nothing queued gets its default answer or a cancel. "qtx1" gains
    // ".csv" and is new, so no question comes up. "a" becomes a.csv, which exists, and IDYES
    // confirms it.
    const Case cases[] = {
        { u"qtx1", {}, true, dir + u"qtx1.csv" },
        { u"notes.txt", {}, false, String() },       // asked, the default is No, then cancelled
        { u"a", { IDYES }, true, dir + u"a.csv" },   // replacing confirmed
        { u"sub", {}, false, String() },             // a folder is opened, not chosen
        { u"nofolder/x.csv", {}, false, String() },  // the path must exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.typed));
        answers.Answer(mrOk, c.typed);
        for (TModalResult p : c.prompts)
            answers.Answer(p);
        // The name is cleared so each case starts from an empty file name rather than the one
        // chosen before.
        save.SetFileName(String());
        EXPECT_EQ(save.Execute(), c.saved);
        if (c.saved) {
            EXPECT_EQ(save.GetFileName(), c.expected);
        }
        // SetTitle gives the caption the save dialog is shown with.
        EXPECT_EQ(answers.Shown()[0].Caption, u"Save data as...");
        answers.Clear();
    }
}

TEST_F(FileDialogs, FilterPatternsAreTrimmedAndMatchNamesIgnoringCase)
{
    // Patterns are split at semicolons and trimmed, and empty pieces are dropped. "*.*" comes back
    // as "*", which is why "noext" below matches it.
    EXPECT_EQ(FilterPatterns(u" *.csv ; ;*.*;*.xls*"), (std::vector<String> { u"*.csv", u"*", u"*.xls*" }));
    struct Case {
        const char16_t* name;
        const char16_t* patterns;
        bool matches;
    };
    // "x.csv.bak" does not match "*.csv", so the pattern has to cover the whole name; a list made
    // only of blanks matches nothing.
    const Case cases[] = {
        { u"B.CSV", u"*.csv", true },
        { u"x.xlsx", u"*.csv; *.xls*", true },
        { u"x.csv.bak", u"*.csv", false },
        { u"noext", u"*.*", true },
        { u"a.csv", u" ; ", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(String(c.name) + u" " + c.patterns));
        EXPECT_EQ(MatchesFilterPatterns(c.name, c.patterns), c.matches);
    }
    // The empty piece after the last "|" does not make a second entry.
    const auto entries = ParseFilter(u"Excel file|*.xls*|");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Patterns, u"*.xls*");
}

// With a default extension set, a name typed without one gets the chosen
// filter's own extension; a filter without one (a wildcard) gives the
// default extension.
TEST_F(FileDialogs, TheExtensionAddedFollowsTheChosenFilter)
{
    struct Case {
        const char16_t* filter;
        int filterIndex;
        const char16_t* defaultExt;
        const char16_t* typed;
        const char16_t* expected;
    };
    // filterIndex counts from 1, so 2 picks Text. A default extension without its dot ("csv")
    // still yields ".csv". With "*.TXT;*.log" the first pattern's extension is used, keeping its
    // case. "*.*" and "*.xls*" have no fixed extension, so the default is used.
    const Case cases[] = {
        { u"CSV|*.csv|Text|*.txt", 2, u".csv", u"memo", u"memo.txt" },
        { u"CSV|*.csv|Text|*.txt", 1, u"csv", u"memo", u"memo.csv" },
        { u"Text|*.TXT;*.log", 1, u".csv", u"memo", u"memo.TXT" },
        { u"Any file|*.*", 1, u".csv", u"memo", u"memo.csv" },
        { u"Excel file|*.xls*|", 1, u".xlsx", u"book", u"book.xlsx" },
        { u"Text|*.txt", 1, u"", u"memo", u"memo" },          // no default: nothing added
        { u"Text|*.txt", 1, u".csv", u"memo.dat", u"memo.dat" }, // an extension of its own stays
    };
    TDialogAnswers answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(String(c.filter) + u" " + c.typed));
        TSaveDialog save(nullptr);
        save.SetInitialDir(dir);
        save.SetFilter(c.filter);
        save.SetFilterIndex(c.filterIndex);
        save.SetDefaultExt(c.defaultExt);
        answers.Answer(mrOk, c.typed);
        ASSERT_TRUE(save.Execute());
        EXPECT_EQ(save.GetFileName(), dir + c.expected);
    }
}

TEST_F(FileDialogs, TheListShowsFoldersFirstThenFilesByNameAndHidesHiddenEntries)
{
    // Zed is added to check the order across case: "sub/" sorts before "Zed/" only if names are
    // compared without case.
    ForceDirectories(dir + u"Zed");
    struct Case {
        TOpenOptions options;
        std::vector<String> lines;
    };
    // The list starts with "../", then folders with a trailing "/", then the files that match the
    // first filter; notes.txt and sub/inner.csv never appear. Dotted entries show only with
    // ofForceShowHidden, and they sort ahead of the others.
    const Case cases[] = {
        { {}, { u"../", u"sub/", u"Zed/", u"a.csv", u"b.CSV" } },
        { { ofForceShowHidden }, { u"../", u".cache/", u"sub/", u"Zed/", u".hidden.csv", u"a.csv", u"b.CSV" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        TOpenDialog open(nullptr);
        open.SetInitialDir(dir);
        open.SetFilter(u"CSV|*.csv|Text|*.txt");
        open.SetOptions(c.options);
        const bool chosen = RunSteps(open, {
            [&](TCustomForm& f) {
                EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), dir);
                EXPECT_EQ(Lines(Part<TListBox>(f, u"Files")), c.lines);
                // Double-clicking a file chooses it, which closes the dialog with that file as the
                // only entry in Files.
                Headless::DoubleClick(ItemPoint(Part<TListBox>(f, u"Files"), u"a.csv"));
            },
        });
        ASSERT_TRUE(chosen);
        EXPECT_EQ(open.GetFileName(), dir + u"a.csv");
        EXPECT_EQ(open.GetFiles()->GetCount(), 1);
    }
}

TEST_F(FileDialogs, ThePlacesThePathFieldAndEnterOnAFolderOpenFolders)
{
    // home has a trailing delimiter, but HOME is set without one.
    const String home = dir + u"home/";
    ForceDirectories(home + u"Papers");
    ForceDirectories(home + u"Desktop");
    ForceDirectories(dir + u"config");
    std::ofstream(StringToUtf8(home) + "Papers/report.csv") << "x";
    // XDG_DOCUMENTS_DIR names the documents folder through $HOME, and the places list is expected
    // to show it under the name Papers.
    std::ofstream(StringToUtf8(dir) + "config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    testsupport::TScopedEnv homeEnv("HOME", StringToUtf8(ExcludeTrailingPathDelimiter(home)));
    testsupport::TScopedEnv configEnv("XDG_CONFIG_HOME", StringToUtf8(dir) + "config");

    TOpenDialog open(nullptr);
    open.SetInitialDir(dir);
    open.SetFilter(u"CSV|*.csv");
    const bool chosen = RunSteps(open, {
        [&](TCustomForm& f) {
            TListBox& places = Part<TListBox>(f, u"Places");
            EXPECT_EQ(Lines(places), (std::vector<String> { u"Home", u"Papers", u"Desktop", u"File system" }));
            Headless::Click(ItemPoint(places, u"Papers"));
        },
        [&](TCustomForm& f) {
            EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), home + u"Papers/");
            EXPECT_EQ(Lines(Part<TListBox>(f, u"Files")), (std::vector<String> { u"../", u"report.csv" }));
            // Typing a full path into the field opens that folder.
            TypeFolder(dir + u"sub");
        },
        [&](TCustomForm& f) {
            EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), dir + u"sub/");
            EXPECT_EQ(Lines(Part<TListBox>(f, u"Files")), (std::vector<String> { u"../", u"inner.csv" }));
            // A relative name that does not exist brings up the message checked in the next step.
            TypeFolder(u"nofolder");
        },
        [&](TCustomForm& f) {
            // A folder that is not there is said so, and the field shows the
            // folder still open.
            EXPECT_NE(Part<TLabel>(f, u"Message").GetCaption().find(u"Path does not exist."), String::npos);
            // Enter closes the message, so the next step sees the dialog again.
            Headless::Key(VK_RETURN);
        },
        [&](TCustomForm& f) {
            EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), dir + u"sub/");
            // Enter on a folder of the list opens it.
            Headless::Click(ItemPoint(Part<TListBox>(f, u"Files"), u"../"));
            Headless::Key(VK_RETURN);
        },
        [&](TCustomForm& f) {
            // Opening "../" from sub/ leads back to dir.
            EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), dir);
            // "~" stands for HOME.
            TypeFolder(u"~/Desktop");
        },
        [&](TCustomForm& f) {
            EXPECT_EQ(Part<TEdit>(f, u"Path").GetText(), home + u"Desktop/");
            // Index 2 is Desktop in the list the first step checked, so the places selection
            // follows the folder that is open.
            EXPECT_EQ(Part<TListBox>(f, u"Places").GetItemIndex(), 2);
            // Escape cancels the dialog, so Execute returns false.
            Headless::Key(VK_ESCAPE);
        },
    });
    EXPECT_FALSE(chosen);
}

TEST_F(FileDialogs, WithoutAFolderOfItsOwnTheDialogOpensInTheDocumentsFolder)
{
    const std::string home = StringToUtf8(dir) + "home";
    const std::string config = StringToUtf8(dir) + "config";
    ForceDirectories(Utf8ToString(home + "/Papers"));
    ForceDirectories(Utf8ToString(home + "/Documents"));
    ForceDirectories(Utf8ToString(config));
    testsupport::TScopedEnv homeEnv("HOME", home);
    testsupport::TScopedEnv configEnv("XDG_CONFIG_HOME", config);
    // Queues one cancel and runs a save dialog with the given file name. It returns the initial
    // folder of the single dialog shown, or "no dialog" if a different number was shown.
    auto initialDir = [](const String& fileName) {
        TDialogAnswers answers;
        answers.Answer(mrCancel);
        TSaveDialog save(nullptr);
        save.SetFileName(fileName);
        save.Execute();
        return answers.Count() == 1 ? StringToUtf8(answers.Shown()[0].InitialDir) : std::string("no dialog");
    };
    // The desktop's own name for the folder wins; without it, "Documents".
    std::ofstream(config + "/user-dirs.dirs") << "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(initialDir(u"qtx1.csv"), home + "/Papers/");
    // Opening the file again truncates it, so this time it names only the desktop folder, and the
    // documents folder falls back to Documents.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    EXPECT_EQ(initialDir(u"qtx1.csv"), home + "/Documents/");
    // A folder the program remembered (the last file's) stays where it was.
    EXPECT_EQ(initialDir(dir + u"sub/qtx1.csv"), StringToUtf8(dir) + "sub/");
}
