// The game's data tables: its texts, the play field's widgets, sprites and
// sounds.
#include "tools/databuilder/DataFolderBuilder.h"

#include "tools/writers/WavWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

const std::vector<DataFolderGameTexts::Row>& DataFolderGameTexts::Rows()
{
    // Short story pages: the introduction's reading time follows its length.
    static const std::vector<Row> rows = {
        {"Intro1", "Meadow friends!", "Друзья луга!"},
        {"Intro2", "Tap to play.", "Нажми, играй."},
        {"StoryNext", "Next", "Далее"},
        {"StoryEnd", "Play", "Играть"},
        {"StoryEndAlt", "Play", "Играть"},
        {"BonusHint", "Charge the bonus", "Заряди бонус"},
        {"Bonus", "Bonus!", "Бонус!"},
        {"AdLoading", "Loading...", "Загрузка..."},
        {"AdFailed", "No video now", "Видео нет"},
        {"MenuScreenshotText", "Screenshot saved", "Снимок сохранён"},
        {"MenuScreenshotAlt", "Screenshot taken", "Снимок сделан"},
        {"RateTitle", "Rate the game", "Оцените игру"},
        {"RateMessage", "Do you like it? Rate it, please.", "Нравится? Оцените, пожалуйста."},
        {"RateButton", "Rate", "Оценить"},
        {"RateLater", "Later", "Позже"},
        {"END", "Quit", "Выход"},
        {"WelcomeTitle", "Welcome", "Привет"},
        // The buttons' labels: the pop-up's, and the stage panel's pager.
        {"PopupConfirm", "OK", "ОК"},
        {"PopupClose", "X", "X"},
        {"StagePrevious", "<", "<"},
        {"StageNext", ">", ">"},
        {"StageClose", "X", "X"},
        {"WelcomeMessage", "Catch the creatures, \"fill\" the gauge.", "Лови зверей, \"заряжай\" шкалу."},
        {"Stage0Title", "Meadow", "Луг"},
        {"Stage0Description", "The first meadow", "Первый луг"},
        {"Stage0Extra", "", ""},
        {"Stage1Title", "Stage 1", "Этап 1"},
        {"Stage1Description", "Ten to catch", "Поймай десять"},
        {"Stage1Extra", "", ""},
        {"Stage2Title", "Stage 2", "Этап 2"},
        {"Stage2Description", "Twenty to catch", "Поймай двадцать"},
        {"Stage2Extra", "", ""},
        {"Stage3Title", "Stage 3", "Этап 3"},
        {"Stage3Description", "Thirty to catch", "Поймай тридцать"},
        {"Stage3Extra", "", ""},
    };
    return rows;
}

std::string DataFolderGameTexts::TextOf(const std::string& key, int language)
{
    for (const Row& row : Rows())
        if (key == row.key)
            return language == 0 ? row.english : row.russian;
    return key;
}

std::string DataFolderGameTexts::Csv()
{
    // A cell with a comma or a quote mark is quoted, its quote marks doubled.
    auto cell = [](const std::string& text) {
        if (text.find_first_of(",\"") == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    std::string csv = "\xEF\xBB\xBFKEY";
    for (const char* language : kLanguages)
        csv += std::string(",") + language;
    csv += "\r\n";
    for (const Row& row : Rows())
        csv += cell(row.key) + "," + cell(row.english) + "," + cell(row.russian) + "\r\n";
    return csv;
}

const std::vector<DataFolderPlayFieldScreens::Widget>& DataFolderPlayFieldScreens::Widgets()
{
    // Inside the field's width at the player's aspect (about 405 units at
    // 640 x 1136), clear of the story's tap strip at the top.
    static const std::vector<Widget> widgets = {
        {"Bonus Gauge", "gauge_frame", 150, -270, 70, 70, 1, 1},
        {"Gauge Pulse", "gauge_fill", 0, 0, 48, 48, 2, 1},
        // The glow fades in while the bar grows.
        {"Gauge Glow", "gauge_glow", 0, 0, 70, 70, 3, 0},
        // The gauge's and the progress label's bars: a track and its fill.
        {"Gauge Back", "gauge_track", 0, 45, 70, 10, 1, 1},
        {"Gauge Bar Fill", "gauge_bar", 0, 45, 70, 10, 2, 1},
        {"Progress Back", "progress_track", 0, 0, 200, 16, 1, 1},
        {"Progress Fill", "progress_fill", 0, 0, 200, 16, 2, 1},
        {"Menu Stage Info", "menu_stage", -160, -330, 40, 40, 1, 1},
        {"Menu Screenshot", "menu_screenshot", -115, -330, 40, 40, 1, 1},
        {"Menu Web Page", "menu_web", -70, -330, 40, 40, 1, 1},
        {"Menu Bonus", "menu_bonus", -25, -330, 40, 40, 1, 1},
        {"Sound Button", "sound_on", 110, -330, 40, 40, 1, 1},
        {"Web Page Button", "settings_web", 155, -330, 40, 40, 1, 1},
        {"Popup Window", "popup_window", 0, 0, 320, 220, 1, 1},
        {"Popup Confirm", "popup_confirm", -60, -80, 80, 40, 3, 1},
        {"Popup Close", "popup_close", 60, -80, 80, 40, 3, 1},
        {"Stage Info Window", "stage_window", 0, 0, 360, 440, 1, 1},
        {"Stage Picture", "meadow_1_info", 0, 170, 80, 80, 3, 1},
        {"Stage Current", "stage_current", 150, 170, 24, 24, 3, 1},
        {"Stage Previous", "pager_previous", -100, -160, 60, 40, 3, 1},
        {"Stage Next", "pager_next", 0, -160, 60, 40, 3, 1},
        {"Stage Close", "pager_close", 100, -160, 60, 40, 3, 1},
        // The promotion panel is a strip along the field's top (its cards at
        // its centre), which stays shown once collapsed.
        {"Promo Root", "promo_panel", 0, 305, 380, 100, 1, 1},
        {"Promo Tab Template", "promo_tab", 0, 0, 64, 32, 3, 1},
        {"Promo Toggle", "promo_toggle", 160, 0, 40, 40, 3, 1},
        {"Promo Previous", "promo_previous", -150, -75, 40, 40, 3, 1},
        {"Promo Next", "promo_next", 150, -75, 40, 40, 3, 1},
        {"Card Badge", "promo_badge", 20, 20, 16, 16, 4, 1},
        // Every promotion card's own face, the size of its cell.
        {"Card Face", "promo_card", 0, 0, kCardSize, kCardSize, 3, 1},
        {"Story Page 1", "story_page_1", 0, 0, 380, 260, 1, 1},
        {"Story Page 2", "story_page_2", 0, 0, 380, 260, 1, 1},
    };
    return widgets;
}

const DataFolderPlayFieldScreens::Widget& DataFolderPlayFieldScreens::WidgetOf(const std::string& object)
{
    for (const Widget& widget : Widgets())
        if (object == widget.object)
            return widget;
    // Every screen sprite is in the table: a missing one is the builder's own slip.
    fprintf(stderr, "qorta-data-builder: no screen widget is named %s\n", object.c_str());
    abort();
}

const std::vector<std::string>& DataFolderPlayFieldScreens::SpriteNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Widget& widget : Widgets())
            if (std::find(all.begin(), all.end(), widget.sprite) == all.end())
                all.push_back(widget.sprite);
        // What the scripts switch to: the sound switch's off icon and the
        // stage panel's pictures of the later stages.
        all.push_back("sound_off");
        for (int stage = 2; stage <= DataFolderPlayField::kLooks; ++stage)
            all.push_back(std::string(DataFolderGameStartup::kCreaturePrefix) + "_" + std::to_string(stage) + "_info");
        return all;
    }();
    return names;
}

std::vector<float> DataFolderPlayFieldSounds::Samples(const Clip& clip)
{
    const size_t frames = size_t(clip.seconds * float(kSampleRate));
    std::vector<float> samples = MakeSineTone(clip.frequency, kPeak, kSampleRate, 1, frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] *= 1.0f - float(i) / float(frames);
    return samples;
}

int DataFolderPlayFieldScreens::SpriteIndex(const std::string& sprite)
{
    const std::vector<std::string>& names = SpriteNames();
    const auto found = std::find(names.begin(), names.end(), sprite);
    return found == names.end() ? -1 : int(found - names.begin());
}
