#include "persongenerator.h"

#include "db/base/error.h"
#include "db/jet/jetformat.h"
#include "db/dates/juliancalendar.h"
#include "db/richtext/rtfwriter.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace lineo::gen {

using jet::Value;
using namespace Qt::StringLiterals;

namespace {

// ---- deterministic randomness (same numbers on every platform and library) ------------------

class Random
{
public:
    explicit Random(uint64_t seed)
    {
        for (uint64_t &s : m_s) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }
    uint64_t next()
    {
        const uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : int((unsigned __int128)next() * uint64_t(n) >> 64); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return double(next() >> 11) * 0x1.0p-53 < p; }
    template<typename T, size_t N>
    const T &pick(const T (&items)[N]) { return items[below(int(N))]; }
    template<typename T>
    const T &pick(const std::vector<T> &items) { return items[size_t(below(int(items.size())))]; }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t m_s[4];
};

// ---- word pools ------------------------------------------------------------------------------

const char16_t *const MaleNames[] = {
    u"Рюрик", u"Игорь", u"Святослав", u"Ярополк", u"Олег", u"Владимир", u"Ярослав", u"Изяслав", u"Всеволод",
    u"Мстислав", u"Юрий", u"Андрей", u"Василий", u"Иван", u"Дмитрий", u"Михаил", u"Александр", u"Даниил",
    u"Фёдор", u"Борис", u"Глеб", u"Роман", u"Константин", u"Святополк", u"Вячеслав", u"Ростислав", u"Давыд",
    u"Всеслав", u"Брячислав", u"Рогволод", u"Пётр", u"Алексей", u"Николай", u"Павел", u"Георгий", u"Семён",
    u"Симеон", u"Тимофей", u"Лев", u"Карл", u"Людовик", u"Генрих", u"Фридрих", u"Оттон", u"Вильгельм",
    u"Эдуард", u"Ричард", u"Филипп", u"Иоанн", u"Казимир", u"Болеслав", u"Владислав", u"Сигизмунд",
    u"Густав", u"Кнут", u"Олаф", u"Магнус", u"Эрик", u"Хокон", u"Вальдемар", u"Стефан", u"Бела", u"Ласло",
    u"Мешко", u"Пржемысл", u"Вацлав", u"Отакар", u"Лотарь", u"Людвиг", u"Конрад", u"Рудольф", u"Альбрехт",
    u"Максимилиан", u"Фердинанд", u"Леопольд", u"Иосиф", u"Франц", u"Педро", u"Альфонсо", u"Фернандо",
    u"Хуан", u"Энрике", u"Санчо", u"Гарсия", u"Мануэл", u"Жуан", u"Афонсу", u"Себастьян", u"Франциск",
    u"Шарль", u"Робер", u"Гуго", u"Эд", u"Рауль", u"Готфрид", u"Балдуин", u"Бернгард", u"Герман", u"Адольф",
    u"Кристиан", u"Фредерик", u"Гедимин", u"Ольгерд", u"Кейстут", u"Ягайло", u"Витовт", u"Свидригайло",
    u"Мануил", u"Алексий", u"Исаак", u"Никифор", u"Василий", u"Лазарь", u"Урош", u"Милутин", u"Твртко",
};

const char16_t *const FemaleNames[] = {
    u"Ольга", u"Анна", u"Елена", u"Мария", u"Евфросиния", u"Евдокия", u"Агафья", u"Анастасия", u"Софья",
    u"Ирина", u"Екатерина", u"Елизавета", u"Наталья", u"Прасковья", u"Марфа", u"Ксения", u"Феодосия",
    u"Евпраксия", u"Предслава", u"Малуша", u"Рогнеда", u"Ингигерда", u"Гита", u"Христина", u"Агнесса",
    u"Маргарита", u"Изабелла", u"Бланка", u"Беатриса", u"Констанция", u"Матильда", u"Аделаида", u"Гизела",
    u"Кунигунда", u"Ядвига", u"Элеонора", u"Жанна", u"Луиза", u"Шарлотта", u"Амалия", u"Вильгельмина",
    u"Каролина", u"Доротея", u"Августа", u"Фредерика", u"Ульрика", u"Кристина", u"Ингеборг", u"Рикса",
    u"Юдифь", u"Ефимия", u"Феврония", u"Васса", u"Ульяна", u"Иулиания", u"Аграфена", u"Пелагея", u"Татьяна",
    u"Александра", u"Вера", u"Людмила", u"Добронега", u"Звенислава", u"Верхуслава", u"Всеслава", u"Сбыслава",
    u"Феодора", u"Зоя", u"Евгения", u"Цецилия", u"Урсула", u"Эльжбета", u"Катарина", u"Барбара", u"Сибилла",
};

const char16_t *const RealSurnames[] = {
    u"Шуйский", u"Голицын", u"Долгоруков", u"Оболенский", u"Трубецкой", u"Волконский", u"Барятинский",
    u"Мещерский", u"Вяземский", u"Одоевский", u"Воротынский", u"Курбский", u"Ростовский", u"Ярославский",
    u"Белозерский", u"Тверской", u"Микулинский", u"Холмский", u"Пронский", u"Стародубский", u"Пожарский",
    u"Ромодановский", u"Хованский", u"Куракин", u"Булгаков", u"Щенятев", u"Патрикеев", u"Мстиславский",
    u"Бельский", u"Гагарин", u"Шаховской", u"Львов", u"Засекин", u"Прозоровский", u"Шереметев", u"Романов",
    u"Годунов", u"Нарышкин", u"Милославский", u"Салтыков", u"Стрешнев", u"Морозов", u"Репнин", u"Волынский",
    u"Горчаков", u"Козельский", u"Звенигородский", u"Тарусский", u"Карачевский", u"Черкасский", u"Урусов",
    u"Юсупов", u"Щербатов", u"Друцкой", u"Огинский", u"Сапега", u"Радзивилл", u"Чарторыйский", u"Вишневецкий",
    u"Острожский", u"Сангушко", u"Збаражский", u"Порыцкий", u"Лобанов", u"Касаткин", u"Ухтомский",
};

const char16_t *const SurnameRoots[] = {
    u"Вел", u"Бор", u"Гор", u"Зар", u"Мир", u"Рад", u"Свет", u"Остр", u"Белг", u"Черн", u"Добр", u"Зван",
    u"Ловч", u"Мещ", u"Новосил", u"Перемышл", u"Смол", u"Стриж", u"Туров", u"Углич", u"Хвост", u"Шелон",
    u"Ясен", u"Волоч", u"Галич", u"Дорогобуж", u"Жидач", u"Изборск", u"Кашин", u"Луцк", u"Муром",
    u"Плесн", u"Ржев", u"Сурож", u"Трубч", u"Фомин", u"Цвет", u"Шуморов", u"Юрьев", u"Ярополч",
};
const char16_t *const SurnameSuffixes[] = {u"ский", u"ов", u"ев", u"ин", u"ицкий"};

const char16_t *const DynastyNames[] = {
    u"Рюриковичи", u"Гедиминовичи", u"Романовы", u"Капетинги", u"Валуа", u"Бурбоны", u"Габсбурги",
    u"Гогенштауфены", u"Виттельсбахи", u"Гогенцоллерны", u"Ольденбурги", u"Ваза", u"Ягеллоны", u"Пясты",
    u"Пржемысловичи", u"Арпады", u"Плантагенеты", u"Тюдоры", u"Стюарты", u"Ганноверская династия",
    u"Веттины", u"Вельфы", u"Каролинги", u"Меровинги", u"Людольфинги", u"Салическая династия", u"Люксембурги",
    u"Анжуйская династия", u"Савойская династия", u"Медичи", u"Сфорца", u"Висконти", u"Эсте", u"Гонзага",
    u"Фарнезе", u"Трастамара", u"Ависская династия", u"Браганса", u"Комнины", u"Палеологи", u"Ангелы",
    u"Македонская династия", u"Дуки", u"Асени", u"Неманичи", u"Котроманичи", u"Мушаты", u"Басарабы",
    u"Гиреи", u"Чингизиды", u"Шуйские", u"Годуновы", u"Голицыны", u"Долгоруковы", u"Оболенские",
};

const char16_t *const Nicknames[] = {
    u"Великий", u"Мудрый", u"Святой", u"Грозный", u"Тишайший", u"Окаянный", u"Храбрый", u"Удалой",
    u"Красное Солнышко", u"Тёмный", u"Шемяка", u"Косой", u"Калита", u"Гордый", u"Добрый", u"Смелый",
    u"Справедливый", u"Красивый", u"Лысый", u"Толстый", u"Заика", u"Львиное Сердце", u"Безземельный",
    u"Благочестивый", u"Набожный", u"Богатый", u"Кроткий", u"Жестокий", u"Длинноногий", u"Рыжебородый",
    u"Железный", u"Злой", u"Бешеный", u"Весёлый", u"Молодой", u"Старый", u"Хромой", u"Слепой", u"Ярое Око",
    u"Большое Гнездо", u"Долгорукий", u"Вещий", u"Мономах", u"Невский", u"Донской", u"Пёстрый", u"Красный",
};

const char16_t *const PlaceRoots[] = {
    u"Киев", u"Чернигов", u"Переяслав", u"Новгород", u"Псков", u"Полоцк", u"Смоленск", u"Ростов",
    u"Суздаль", u"Владимир", u"Рязань", u"Муром", u"Тверь", u"Москва", u"Галич", u"Волынь", u"Туров",
    u"Пинск", u"Минск", u"Вильна", u"Краков", u"Познань", u"Прага", u"Буда", u"Вена", u"Париж", u"Лондон",
    u"Толедо", u"Лиссабон", u"Аахен", u"Майнц", u"Кёльн", u"Мюнхен", u"Дрезден", u"Берлин", u"Стокгольм",
    u"Копенгаген", u"Упсала", u"Тырново", u"Рас", u"Константинополь", u"Трапезунд", u"Никея", u"Милан",
    u"Флоренция", u"Неаполь", u"Палермо", u"Турин", u"Мантуя", u"Феррара", u"Бахчисарай", u"Казань",
};
const char16_t *const StateKinds[] = {
    u"Княжество %1", u"Великое княжество %1", u"Королевство %1", u"Герцогство %1", u"Графство %1",
    u"Маркграфство %1", u"Земля %1", u"Удел %1", u"Царство %1", u"Ханство %1",
};

const char16_t *const GeoNames[] = {
    u"Тверской", u"Рязанский", u"Московский", u"Киевский", u"Черниговский", u"Смоленский", u"Полоцкий",
    u"Галицкий", u"Волынский", u"Суздальский", u"Ростовский", u"Муромский", u"Пронский", u"Белозерский",
    u"Литовский", u"Польский", u"Венгерский", u"Чешский", u"Саксонский", u"Баварский", u"Австрийский",
    u"Бургундский", u"Анжуйский", u"Кастильский", u"Арагонский", u"Португальский", u"Шведский", u"Датский",
};

const char16_t *const Origins[] = {
    u"из рода Рюриковичей", u"литовского происхождения", u"из половцев", u"из варягов", u"из боярского рода",
    u"из немецких земель", u"из Византии", u"из рода Гедиминовичей", u"из татарских царевичей",
    u"из греков", u"из венгров", u"из поляков", u"из шведов", u"из англов",
};

const char16_t *const Ranks[] = {
    u"Боярин", u"Воевода", u"Наместник", u"Стольник", u"Окольничий", u"Кравчий", u"Посол", u"Епископ",
    u"Митрополит", u"Игумен", u"Канцлер", u"Фельдмаршал", u"Генерал", u"Адмирал", u"Полковник",
    u"Камергер", u"Фрейлина", u"Статс-дама", u"Конюший", u"Дворецкий", u"Казначей", u"Тысяцкий",
};

const char16_t *const DeathNotes[] = {
    u"погиб в бою", u"умер от ран", u"убит на охоте", u"утонул при переправе", u"умер в походе",
    u"отравлен", u"умер в заточении", u"принял схиму перед смертью", u"умер в младенчестве",
    u"погиб при осаде", u"казнён в Орде", u"умер от моровой язвы",
};

const char16_t *const DeathCauses[] = {
    u"Убит в бою", u"Оспа", u"Чума", u"Отравлен", u"Казнён", u"Утонул", u"Умер от ран", u"Горячка",
    u"Чахотка", u"Апоплексический удар", u"Несчастный случай на охоте", u"Убит заговорщиками",
    u"Умер в младенчестве", u"Старость", u"Холера", u"Родильная горячка", u"Умер в заточении",
    u"Погиб при осаде", u"Ослеплён и умер", u"Умер в монастыре", u"Водянка", u"Подагра", u"Тиф",
    u"Дизентерия", u"Сердечный приступ", u"Самоубийство", u"Погиб на дуэли", u"Умер в изгнании",
    u"Убит на поединке", u"Лихорадка", u"Убит в междоусобице", u"Погиб в кораблекрушении",
    u"Падение с коня", u"Казнён по приговору суда", u"Скончался от болезни", u"Умер при родах",
};

const char16_t *const TitleNames[] = {
    u"Князь", u"Великий князь", u"Царь", u"Император", u"Король", u"Королева", u"Герцог", u"Эрцгерцог",
    u"Курфюрст", u"Маркграф", u"Ландграф", u"Граф", u"Виконт", u"Барон", u"Хан", u"Султан", u"Деспот",
    u"Бан", u"Господарь", u"Воевода", u"Дож", u"Принц", u"Инфант", u"Царевич", u"Царевна", u"Княжна",
    u"Великая княгиня", u"Княгиня", u"Королевич", u"Удельный князь", u"Светлейший князь", u"Пфальцграф",
    u"Бургграф", u"Император Священной Римской империи", u"Василевс", u"Кесарь", u"Севастократор",
};

const char16_t *const EventTypes[] = {
    u"Крещение", u"Коронация", u"Правление", u"Участие в сражении", u"Поход", u"Пострижение в монахи",
    u"Ссылка", u"Путешествие", u"Заключение договора", u"Основание города",
};
constexpr int ReignType = 3;

const char16_t *const EventNotes[] = {
    u"по летописи", u"совместно с братом", u"после смерти отца", u"изгнан и вернулся", u"по завещанию",
    u"по решению веча", u"с согласия хана", u"избран сеймом", u"в малолетстве, при регентстве матери",
};

const char16_t *const Cities[] = {
    u"Киев", u"Новгород", u"Владимир", u"Москва", u"Тверь", u"Рязань", u"Смоленск", u"Чернигов", u"Галич",
    u"Краков", u"Прага", u"Вена", u"Париж", u"Реймс", u"Лондон", u"Виндзор", u"Толедо", u"Стокгольм",
    u"Константинополь", u"Вильна", u"Троки", u"Гнезно", u"Аахен", u"Регенсбург", u"Санкт-Петербург",
};

QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString feminine(const QString &surname)
{
    if (surname.endsWith(u"ский"))
        return surname.chopped(2) + u"ая";
    if (surname.endsWith(u"цкий"))
        return surname.chopped(2) + u"ая";
    if (surname.endsWith(u"ой"))
        return surname.chopped(2) + u"ая";
    if (surname.endsWith(u"ов") || surname.endsWith(u"ев") || surname.endsWith(u"ин") || surname.endsWith(u"ын"))
        return surname + u'а';
    return surname;
}

QString patronymic(const QString &father, bool male)
{
    QString stem = father;
    QString suffix;
    if (stem.endsWith(u'й') || stem.endsWith(u'ь')) {
        stem.chop(1);
        suffix = male ? s(u"евич") : s(u"евна");
    } else if (stem.endsWith(u'а') || stem.endsWith(u'я')) {
        stem.chop(1);
        suffix = male ? s(u"ич") : s(u"ична");
    } else {
        suffix = male ? s(u"ович") : s(u"овна");
    }
    return QString(stem + suffix).left(32);
}

// A small 24-bit bitmap in one colour: a stored picture that every decoder reads.
QByteArray bitmap(int width, int height, uint32_t rgb)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixels = rowBytes * height;
    QByteArray b(54 + pixels, '\0');
    auto u16 = [&](int o, int v) { b[o] = char(v); b[o + 1] = char(v >> 8); };
    auto u32 = [&](int o, uint32_t v) { for (int i = 0; i < 4; ++i) b[o + i] = char(v >> (8 * i)); };
    b[0] = 'B';
    b[1] = 'M';
    u32(2, uint32_t(b.size()));
    u32(10, 54);
    u32(14, 40);
    u32(18, uint32_t(width));
    u32(22, uint32_t(height));
    u16(26, 1);
    u16(28, 24);
    u32(34, uint32_t(pixels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int o = 54 + y * rowBytes + x * 3;
            b[o] = char(rgb & 0xFF);
            b[o + 1] = char((rgb >> 8) & 0xFF);
            b[o + 2] = char((rgb >> 16) & 0xFF);
        }
    return b;
}

// ---- dates -----------------------------------------------------------------------------------

struct Ymd
{
    int y, m, d;
};

Ymd julianToGregorian(Ymd j)
{
    const CalendarDate g = JulianCalendar::toGregorian({j.y, j.m, j.d});
    return {g.year, g.month, g.day};
}

// ---- the people ------------------------------------------------------------------------------

struct Person
{
    int32_t father = 0;
    int32_t mother = 0;
    int32_t parentCouple = -1;
    int32_t firstCouple = -1;  // couples of this person, linked through Couple::next*
    int32_t surname = -1;      // index into the surname list; -1: none
    int16_t year = 0;          // true birth year
    int16_t deathYear = 0;     // 0: alive or unknown
    uint16_t dynasty = 0;
    uint16_t name1 = 0;
    uint8_t sex = 1;
    uint8_t generation = 0;
    bool founder = false;
    bool hasChildren = false;
};

struct Couple
{
    int32_t husband = 0;
    int32_t wife = 0;
    int32_t nextOfHusband = -1;
    int32_t nextOfWife = -1;
    int32_t firstChild = 0;
    int32_t children = 0;
    int16_t year = 0;
    bool cousins = false;
};

struct Dynasty
{
    QString name;
    int32_t surname = -1;
    int16_t startYear = 0;
    int16_t state = 0;
};

class Model
{
public:
    Model(const GeneratorOptions &o) : m_rng(o.seed), m_target(std::max(1, o.persons)) {}

    void build();

    static constexpr int Generations = 30;

    Random m_rng;
    int m_target;
    double m_growth = 1.3;
    std::vector<Person> persons{Person()}; // index = person code; 0 unused
    std::vector<Couple> couples;
    std::vector<Dynasty> dynasties{Dynasty()}; // 0: no dynasty
    QStringList surnames;
    QStringList states;
    int generations = 0;
    qint64 cousinMarriages = 0;

    int remaining() const { return m_target - int(persons.size() - 1); }

    int addPerson(Person p)
    {
        persons.push_back(p);
        return int(persons.size() - 1);
    }

    int newSurname()
    {
        if (m_rng.chance(0.4) || surnames.isEmpty()) {
            surnames << s(m_rng.pick(RealSurnames));
        } else {
            surnames << s(m_rng.pick(SurnameRoots)) + s(m_rng.pick(SurnameSuffixes));
        }
        return int(surnames.size() - 1);
    }

    int16_t deathFor(int year)
    {
        const int r = m_rng.below(100);
        int span;
        if (r < 12)
            span = m_rng.below(6);
        else if (r < 20)
            span = m_rng.between(6, 25);
        else
            span = m_rng.between(26, 90);
        const int death = year + span;
        return int16_t(death > 2015 ? 0 : death);
    }

    int founder(int dynasty, int year, uint8_t sex, uint8_t generation)
    {
        Person p;
        p.sex = sex;
        p.year = int16_t(year);
        p.deathYear = deathFor(year);
        p.dynasty = uint16_t(dynasty);
        p.generation = generation;
        p.founder = dynasty != 0 && sex == 1;
        p.surname = dynasty ? dynasties[size_t(dynasty)].surname : (m_rng.chance(0.5) ? newSurname() : -1);
        p.name1 = uint16_t(m_rng.below(sex == 1 ? int(std::size(MaleNames)) : int(std::size(FemaleNames))));
        return addPerson(p);
    }

    void link(int couple)
    {
        Couple &c = couples[size_t(couple)];
        c.nextOfHusband = persons[size_t(c.husband)].firstCouple;
        persons[size_t(c.husband)].firstCouple = couple;
        c.nextOfWife = persons[size_t(c.wife)].firstCouple;
        persons[size_t(c.wife)].firstCouple = couple;
    }

    // A woman of the same generation who shares a grandparent with the man, if there is one.
    int cousinOf(int man, int genFirst, int genEnd, const std::vector<bool> &married)
    {
        const Person &m = persons[size_t(man)];
        if (m.parentCouple < 0)
            return 0;
        for (int parent : {m.father, m.mother}) {
            const int gp = persons[size_t(parent)].parentCouple;
            if (gp < 0)
                continue;
            const Couple &g = couples[size_t(gp)];
            for (int aunt = g.firstChild; aunt < g.firstChild + g.children; ++aunt) {
                if (aunt == parent)
                    continue;
                for (int c = persons[size_t(aunt)].firstCouple; c >= 0;) {
                    const Couple &cc = couples[size_t(c)];
                    for (int k = cc.firstChild; k < cc.firstChild + cc.children; ++k)
                        if (k >= genFirst && k < genEnd && persons[size_t(k)].sex == 2 && !married[size_t(k - genFirst)])
                            return k;
                    c = cc.husband == aunt ? cc.nextOfHusband : cc.nextOfWife;
                }
            }
        }
        return 0;
    }
};

void Model::build()
{
    const int n = m_target;
    persons.reserve(size_t(n) + 1);
    const int dynastyCount = std::clamp(n / 400, std::min(5, n), 3000);
    const int stateCount = std::clamp(n / 2000, 20, 2000);
    for (int i = 0; i < stateCount; ++i) {
        const QString root = s(PlaceRoots[size_t(i) % std::size(PlaceRoots)]);
        QString name = s(m_rng.pick(StateKinds)).arg(root);
        if (i >= int(std::size(PlaceRoots)))
            name += QStringLiteral(" (%1)").arg(i / int(std::size(PlaceRoots)) + 1);
        states << name;
    }
    for (int d = 1; d <= dynastyCount; ++d) {
        Dynasty dy;
        if (d <= int(std::size(DynastyNames)))
            dy.name = s(DynastyNames[d - 1]);
        else
            dy.name = QStringLiteral("%1 (ветвь %2)").arg(s(m_rng.pick(DynastyNames))).arg(d);
        dy.name = dy.name.left(32);
        dy.surname = m_rng.chance(0.7) ? newSurname() : -1;
        // Most houses are medieval; a few are founded late.
        dy.startYear = int16_t(m_rng.chance(0.85) ? m_rng.between(450, 850) : m_rng.between(850, 1050));
        dy.state = int16_t(m_rng.below(stateCount) + 1);
        dynasties.push_back(dy);
    }

    // Generation 0: a founder and his wife for every house, until the file is full.
    int genFirst = 1;
    for (int d = 1; d <= dynastyCount && remaining() > 0; ++d) {
        founder(d, dynasties[size_t(d)].startYear, 1, 0);
        if (remaining() > 0)
            founder(0, dynasties[size_t(d)].startYear + m_rng.between(-5, 10), 2, 0);
    }

    // Each generation grows by the factor that fills the file in about Generations generations;
    // brides from outside the houses add about a third to each.
    {
        const double founders = double(persons.size() - 1);
        const double perGeneration = founders > 0 ? double(n) / (founders * 1.35) : 1.0;
        auto span = [](double g) {
            double sum = 0, term = 1;
            for (int k = 0; k < Generations; ++k, term *= g)
                sum += term;
            return sum;
        };
        double lo = 0.8, hi = 3.0;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (span(mid) < perGeneration ? lo : hi) = mid;
        }
        m_growth = lo;
    }

    while (remaining() > 0) {
        const int genEnd = int(persons.size());
        const int genSize = genEnd - genFirst;
        ++generations;
        std::vector<bool> married(size_t(genSize), false);
        std::vector<int> women;
        for (int i = genFirst; i < genEnd; ++i)
            if (persons[size_t(i)].sex == 2)
                women.push_back(i);
        const int firstCouple = int(couples.size());

        // Marriages of the men of this generation.
        for (int man = genFirst; man < genEnd; ++man) {
            if (persons[size_t(man)].sex != 1)
                continue;
            const int r = m_rng.below(100);
            const int wives = r < 22 ? 0 : r < 80 ? 1 : r < 95 ? 2 : 3;
            for (int w = 0; w < wives; ++w) {
                int wife = 0;
                bool cousins = false;
                if (m_rng.chance(0.06)) {
                    wife = cousinOf(man, genFirst, genEnd, married);
                    cousins = wife != 0;
                }
                if (!wife && !women.empty() && m_rng.chance(0.8)) {
                    for (int attempt = 0; attempt < 4 && !wife; ++attempt) {
                        const int cand = m_rng.pick(women);
                        const int family = persons[size_t(man)].parentCouple;
                        if (!married[size_t(cand - genFirst)] && (family < 0 || persons[size_t(cand)].parentCouple != family))
                            wife = cand;
                    }
                }
                if (!wife) {
                    if (remaining() <= 1)
                        continue;
                    // A bride from outside the file's families: a person without parents.
                    const Person &m = persons[size_t(man)];
                    wife = founder(0, m.year + m_rng.between(-3, 12), 2, m.generation);
                } else {
                    married[size_t(wife - genFirst)] = true;
                }
                Couple c;
                c.husband = man;
                c.wife = wife;
                c.cousins = cousins;
                c.year = int16_t(std::max(persons[size_t(man)].year, persons[size_t(wife)].year) + m_rng.between(16, 30));
                cousinMarriages += cousins ? 1 : 0;
                couples.push_back(c);
                link(int(couples.size() - 1));
            }
        }
        const int coupleCount = int(couples.size()) - firstCouple;
        const int nextFirst = int(persons.size());
        if (coupleCount == 0 || remaining() <= 0) {
            // Nobody married: new houses carry the file on.
            if (remaining() > 0 && coupleCount == 0) {
                const int d = m_rng.below(dynastyCount) + 1;
                founder(d, dynasties[size_t(d)].startYear + 30 * generations, 1, uint8_t(generations));
            }
            genFirst = nextFirst;
            continue;
        }

        // Children: each of the next generation goes to a couple chosen at random, so that the
        // number of children per couple varies as it does.
        const int next = std::min(remaining(), std::max(8, int(genSize * m_growth)));
        std::vector<int> counts(size_t(coupleCount), 0);
        for (int i = 0; i < next; ++i)
            ++counts[size_t(m_rng.below(coupleCount))];
        for (int ci = 0; ci < coupleCount; ++ci) {
            Couple &c = couples[size_t(firstCouple + ci)];
            c.firstChild = int(persons.size());
            c.children = counts[size_t(ci)];
            const Person father = persons[size_t(c.husband)]; // copies: persons grows below
            const Person mother = persons[size_t(c.wife)];
            for (int k = 0; k < c.children; ++k) {
                Person p;
                p.father = c.husband;
                p.mother = c.wife;
                p.parentCouple = firstCouple + ci;
                p.sex = m_rng.chance(0.0005) ? 9 : (m_rng.chance(0.52) ? 1 : 2);
                p.generation = uint8_t(std::min(255, father.generation + 1));
                int year = c.year + 1 + 2 * k + m_rng.below(4);
                if (year > 1995) // the youngest lines end in our time, still after their parents
                    year = std::max(int(c.year) + 1, 1940 + m_rng.below(55));
                p.year = int16_t(year);
                p.deathYear = deathFor(year);
                p.dynasty = father.dynasty ? father.dynasty : (m_rng.chance(0.5) ? mother.dynasty : 0);
                p.surname = father.surname;
                if (p.sex == 1 && m_rng.chance(0.03)) {
                    p.surname = newSurname(); // a younger son founds a branch
                    p.founder = true;
                }
                // Sons are often named after their father or grandfather.
                if (p.sex == 1 && m_rng.chance(0.35))
                    p.name1 = m_rng.chance(0.6) || father.father == 0 ? father.name1 : persons[size_t(father.father)].name1;
                else
                    p.name1 = uint16_t(m_rng.below(p.sex == 2 ? int(std::size(FemaleNames)) : int(std::size(MaleNames))));
                addPerson(p);
            }
            if (c.children > 0) {
                persons[size_t(c.husband)].hasChildren = true;
                persons[size_t(c.wife)].hasChildren = true;
            }
        }
        genFirst = nextFirst;
    }
}

// ---- writing ---------------------------------------------------------------------------------

// One row of a table of the schema, filled by column name.
class Row
{
public:
    Row(LineoFileBuilder &builder, const QString &table)
        : m_builder(builder), m_table(*schema::table(table)), m_handle(builder.tableHandle(table)),
          m_values(m_table.columns.size())
    {
    }
    int column(const char16_t *name) const
    {
        const int i = m_table.columnIndex(QString::fromUtf16(name));
        if (i < 0)
            throw std::logic_error("no such column");
        return i;
    }
    Value &operator[](int column) { return m_values[size_t(column)]; }
    void add()
    {
        m_builder.writer().addRow(m_handle, m_values);
        std::fill(m_values.begin(), m_values.end(), Value());
    }

private:
    LineoFileBuilder &m_builder;
    const schema::Table &m_table;
    int m_handle;
    std::vector<Value> m_values;
};

Value text(const QString &v) { return Value::fromText(v); }
Value integer(int64_t v) { return Value::fromInt(v); }
Value date(Ymd d) { return Value::fromDate(jet::toJetDate(d.y, d.m, d.d)); }

} // namespace

PersonGenerator::PersonGenerator(const GeneratorOptions &options) : m_options(options) {}

bool PersonGenerator::write(const QString &path, QString *error)
{
    Model model(m_options);
    model.build();
    Random &rng = model.m_rng;
    m_stats = {};

    try {
        LineoFileBuilder builder(path);
        if (!m_options.password.isEmpty())
            builder.setPassword(m_options.password);
        builder.setCreationDate(jet::toJetDate(2004, 3, 15));
        for (const schema::Table &t : schema::tables())
            builder.setTableDates(t.name, jet::toJetDate(2004, 3, 15), jet::toJetDate(2011, 10, 2) + rng.below(30));

        const int titleCount = int(std::size(TitleNames));
        const int causeCount = int(std::size(DeathCauses));

        // A date of the year, in both calendars; day 29 and later are avoided so that a Julian
        // date is always a valid date in the Gregorian-based storage too.
        auto dates = [&](int year) {
            const Ymd j{year, rng.between(1, 12), rng.between(1, 28)};
            return std::pair<Ymd, Ymd>(j, julianToGregorian(j));
        };
        auto yearPair = [&](Row &row, int jc, int gc, int year) {
            row[jc] = integer(year);
            row[gc] = integer(year + (rng.chance(0.05) ? 1 : 0));
        };

        // Names01, with titles, events, birth places, pictures and notes of each person.
        {
            Row row(builder, u"Names01"_s);
            const int cId = row.column(u"Name_ID"), cFather = row.column(u"Father_ID"), cMother = row.column(u"Mother_ID"),
                      cName1 = row.column(u"Name1"), cName2 = row.column(u"Name2"), cSurname = row.column(u"Surname"),
                      cNick = row.column(u"NickName"), cGeo = row.column(u"Geo_Name"), cOrigin = row.column(u"Origin"),
                      cDyn = row.column(u"Dinasty"), cSex = row.column(u"Sex"), cBY = row.column(u"Birth_Year"),
                      cGBY = row.column(u"Gr_Birth_Year"), cBD = row.column(u"Birth_Date"), cGBD = row.column(u"Gr_Birth_Date"),
                      cBBY = row.column(u"Birth_Before_Year"), cGBBY = row.column(u"Gr_Birth_Before_Year"),
                      cBBD = row.column(u"Birth_Before_Date"), cGBBD = row.column(u"Gr_Birth_Before_Date"),
                      cDY = row.column(u"Death_Year"), cGDY = row.column(u"Gr_Death_Year"), cDD = row.column(u"Death_Date"),
                      cGDD = row.column(u"Gr_Death_Date"), cReason = row.column(u"Death_reason"), cDeathId = row.column(u"Death_ID"),
                      cLY = row.column(u"Last_Year"), cGLY = row.column(u"Gr_Last_Year"), cLD = row.column(u"Last_Date"),
                      cGLD = row.column(u"Gr_Last_Date"), cDBY = row.column(u"Death_Before_Year"),
                      cGDBY = row.column(u"Gr_Death_Before_Year"), cDBD = row.column(u"Death_Before_Date"),
                      cGDBD = row.column(u"Gr_Death_Before_Date"), cKoleno = row.column(u"Koleno"), cZvanie = row.column(u"Zvanie"),
                      cNoChildren = row.column(u"NoChildren"), cFirst = row.column(u"First_In_Family"),
                      cAddInfo = row.column(u"Pr_AddInfo"), cFoto = row.column(u"Pr_Foto"), cPrD = row.column(u"PrD");
            Row title(builder, u"Titles"_s);
            const int tId = title.column(u"Name_ID"), tTitle = title.column(u"Title_ID"), tAdd = title.column(u"Title_Add");
            Row event(builder, u"Events"_s);
            const int eId = event.column(u"Event_ID"), ePerson = event.column(u"Name_ID_1"), eType = event.column(u"Event_Type"),
                      eSY = event.column(u"Start_Year"), eEY = event.column(u"End_Year"), eSD = event.column(u"Start_Date"),
                      eED = event.column(u"End_Date"), eAdd = event.column(u"Add_Info"), ePlace = event.column(u"Place_ID");
            Row birth(builder, u"BirthPlace"_s);
            const int bId = birth.column(u"Name_ID"), bPlace = birth.column(u"Pla\u0441e"), bAdd = birth.column(u"Add_Info");
            Row foto(builder, u"Fotos"_s);
            const int fPerson = foto.column(u"Name_id"), fPlace = foto.column(u"Place"), fMemo = foto.column(u"Memos"),
                      fFoto = foto.column(u"Foto");
            Row note(builder, u"Names_AddInfo"_s);
            const int nPerson = note.column(u"Name_ID"), nText = note.column(u"Add_Info");

            int eventId = 0;
            for (size_t id = 1; id < model.persons.size(); ++id) {
                const Person &p = model.persons[id];
                const bool male = p.sex != 2;
                row[cId] = integer(qint64(id));
                if (p.father)
                    row[cFather] = integer(p.father);
                else if (rng.chance(0.3))
                    row[cFather] = integer(rng.chance(0.5) ? 0 : 1000001); // empty parent written as Access users did
                if (p.mother)
                    row[cMother] = integer(p.mother);
                const QString name1 = s(male ? MaleNames[p.name1 % std::size(MaleNames)] : FemaleNames[p.name1 % std::size(FemaleNames)]);
                row[cName1] = text(name1);
                if (p.father && rng.chance(0.75)) {
                    const Person &f = model.persons[size_t(p.father)];
                    row[cName2] = text(patronymic(s(MaleNames[f.name1 % std::size(MaleNames)]), male));
                }
                if (p.surname >= 0) {
                    const QString sn = model.surnames[p.surname];
                    row[cSurname] = text(male ? sn : feminine(sn));
                } else if (rng.chance(0.1)) {
                    row[cSurname] = text(QString()); // an emptied field, not a missing one
                }
                if (rng.chance(0.08))
                    row[cNick] = text(s(rng.pick(Nicknames)));
                if (rng.chance(0.3))
                    row[cGeo] = text(s(rng.pick(GeoNames)));
                if (rng.chance(0.15))
                    row[cOrigin] = text(s(rng.pick(Origins)));
                row[cDyn] = integer(p.dynasty);
                row[cSex] = integer(p.sex);
                row[cKoleno] = integer(p.generation);

                // Birth: the year mostly, a full date less often, sometimes only "born before".
                const bool yearKnown = rng.chance(0.88);
                if (yearKnown) {
                    yearPair(row, cBY, cGBY, p.year);
                    if (rng.chance(0.4)) {
                        const auto [j, g] = dates(p.year);
                        row[cBD] = date(j);
                        row[cGBD] = date(g);
                        row[cGBY] = integer(g.y);
                    }
                } else if (rng.chance(0.5)) {
                    const int before = p.year + rng.between(0, 10);
                    yearPair(row, cBBY, cGBBY, before);
                    if (rng.chance(0.3)) {
                        const auto [j, g] = dates(before);
                        row[cBBD] = date(j);
                        row[cGBBD] = date(g);
                    }
                }
                // Death.
                if (p.deathYear) {
                    if (rng.chance(0.85)) {
                        yearPair(row, cDY, cGDY, p.deathYear);
                        if (rng.chance(0.35)) {
                            const auto [j, g] = dates(p.deathYear);
                            row[cDD] = date(j);
                            row[cGDD] = date(g);
                            row[cGDY] = integer(g.y);
                        }
                        row[cDeathId] = integer(rng.chance(0.35) ? rng.between(1, causeCount) : 0);
                        if (rng.chance(0.1))
                            row[cReason] = text(s(rng.pick(DeathNotes)));
                    } else if (rng.chance(0.5)) {
                        const int before = p.deathYear + rng.between(0, 15);
                        yearPair(row, cDBY, cGDBY, before);
                        if (rng.chance(0.3)) {
                            const auto [j, g] = dates(before);
                            row[cDBD] = date(j);
                            row[cGDBD] = date(g);
                        }
                    } else {
                        const int last = std::max<int>(p.year, p.deathYear - rng.between(0, 10));
                        yearPair(row, cLY, cGLY, last);
                        if (rng.chance(0.3)) {
                            const auto [j, g] = dates(last);
                            row[cLD] = date(j);
                            row[cGLD] = date(g);
                        }
                    }
                }
                if (rng.chance(0.12))
                    row[cZvanie] = text(s(rng.pick(Ranks)));
                row[cNoChildren] = Value::fromBool(!p.hasChildren && p.firstCouple >= 0 && rng.chance(0.3));
                row[cFirst] = Value::fromBool(p.founder);
                row[cPrD] = Value::fromBool(rng.chance(0.1));

                // Titles: about 0.3 per person.
                const int tr = rng.below(1000);
                const int titles = tr < 220 ? 1 : tr < 260 ? 2 : tr < 270 ? 3 : 0;
                bool ruler = false;
                for (int k = 0; k < titles; ++k) {
                    title[tId] = integer(qint64(id));
                    // The common titles first in the list, and most often.
                    const int code = rng.chance(0.6) ? rng.between(1, 4) : rng.between(1, titleCount);
                    title[tTitle] = integer(code);
                    if (rng.chance(0.5))
                        title[tAdd] = text(s(rng.pick(GeoNames)));
                    title.add();
                    ++m_stats.titles;
                    ruler = ruler || code <= 5;
                }

                // Events: about 0.5 per person, reigns for a part of the title holders.
                const int life = (p.deathYear ? p.deathYear : p.year + 60) - p.year;
                auto addEvent = [&](int type, int state) {
                    event[eId] = integer(++eventId);
                    event[ePerson] = integer(qint64(id));
                    event[eType] = integer(type);
                    const int start = p.year + rng.between(std::min(15, life), std::max(std::min(15, life), life));
                    event[eSY] = integer(start);
                    const int end = std::min<int>(start + rng.between(0, 30), p.year + std::max(life, 0));
                    if (type == ReignType || rng.chance(0.3))
                        event[eEY] = integer(std::max(start, end));
                    if (rng.chance(0.2)) {
                        event[eSD] = date(dates(start).first);
                        if (type == ReignType)
                            event[eED] = date(dates(std::max(start, end)).first);
                    }
                    if (rng.chance(0.3))
                        event[eAdd] = text(s(rng.pick(EventNotes)));
                    event[ePlace] = integer(state);
                    event.add();
                    ++m_stats.events;
                };
                if (ruler && rng.chance(0.4)) {
                    const int home = model.dynasties[p.dynasty].state;
                    addEvent(ReignType, home && rng.chance(0.7) ? home : rng.between(1, int(model.states.size())));
                    ++m_stats.reigns;
                }
                const int er = rng.below(100);
                const int others = er < 68 ? 0 : er < 90 ? 1 : er < 97 ? 2 : 3;
                for (int k = 0; k < others; ++k) {
                    int type = rng.between(1, int(std::size(EventTypes)));
                    if (type == ReignType)
                        type = 4;
                    addEvent(type, rng.between(1, int(model.states.size())));
                }

                if (rng.chance(0.2)) {
                    birth[bId] = integer(qint64(id));
                    birth[bPlace] = text(s(rng.pick(Cities)));
                    if (rng.chance(0.1))
                        birth[bAdd] = text(QStringLiteral("по другим сведениям — %1").arg(s(rng.pick(Cities))));
                    birth.add();
                }
                int photos = 0;
                if (rng.chance(0.02)) {
                    photos = rng.between(1, 3);
                    for (int k = 1; k <= photos; ++k) {
                        foto[fPerson] = integer(qint64(id));
                        foto[fPlace] = integer(k);
                        if (rng.chance(0.7))
                            foto[fMemo] = text(QStringLiteral("%1, изображение %2").arg(name1).arg(k));
                        foto[fFoto] = Value::fromBytes(bitmap(8, 8, uint32_t(rng.next())));
                        foto.add();
                    }
                    m_stats.photos += photos;
                }
                row[cFoto] = integer(photos > 0 ? 1 : 0);
                const bool hasNote = rng.chance(0.05);
                if (hasNote) {
                    note[nPerson] = integer(qint64(id));
                    note[nText] = Value::fromBytes(RtfWriter::fromParagraphs(
                        {QStringLiteral("%1 упоминается в летописи под %2 годом.").arg(name1).arg(p.year)}));
                    note.add();
                }
                row[cAddInfo] = integer(hasNote ? 1 : 0);
                row.add();
                ++m_stats.persons;
            }
        }

        // Spouses: one row per marriage, entered from the husband's card mostly.
        {
            Row row(builder, u"Spouses"_s);
            const int cOwn = row.column(u"Own_ID"), cSpouse = row.column(u"Spouse_ID"), cPlace = row.column(u"Place"),
                      cAdd = row.column(u"Add_Info"), cSD = row.column(u"Start_Date"), cGSD = row.column(u"Gr_Start_Date"),
                      cED = row.column(u"End_Date"), cGED = row.column(u"Gr_End_DAte"), cSY = row.column(u"Start_Year"),
                      cGSY = row.column(u"Gr_Start_Year"), cEY = row.column(u"End_Year"), cGEY = row.column(u"Gr_End_Year"),
                      cMorg = row.column(u"Morg"), cDel = row.column(u"PrDel");
            for (const Couple &c : model.couples) {
                const bool fromHusband = rng.chance(0.85);
                row[cOwn] = integer(fromHusband ? c.husband : c.wife);
                row[cSpouse] = integer(fromHusband ? c.wife : c.husband);
                if (rng.chance(0.2))
                    row[cPlace] = text(s(rng.pick(Cities)));
                if (c.cousins)
                    row[cAdd] = text(QStringLiteral("двоюродные брат и сестра; с разрешения церкви"));
                else if (rng.chance(0.05))
                    row[cAdd] = text(QStringLiteral("брак по договору"));
                if (rng.chance(0.7)) {
                    yearPair(row, cSY, cGSY, c.year);
                    if (rng.chance(0.3)) {
                        const auto [j, g] = dates(c.year);
                        row[cSD] = date(j);
                        row[cGSD] = date(g);
                    }
                }
                if (rng.chance(0.1)) {
                    const int end = c.year + rng.between(1, 30);
                    yearPair(row, cEY, cGEY, end);
                    if (rng.chance(0.3)) {
                        const auto [j, g] = dates(end);
                        row[cED] = date(j);
                        row[cGED] = date(g);
                    }
                }
                row[cMorg] = Value::fromBool(rng.chance(0.03));
                if (rng.chance(0.5))
                    row[cDel] = integer(0);
                row.add();
                ++m_stats.spouses;
            }
        }

        // Code tables.
        {
            Row row(builder, u"Dynasty"_s);
            const int cId = row.column(u"Class_ID"), cShort = row.column(u"Short_Value"), cLong = row.column(u"Long_Value");
            for (size_t d = 0; d < model.dynasties.size(); ++d) {
                row[cId] = integer(qint64(d));
                if (d > 0) {
                    row[cShort] = text(model.dynasties[d].name);
                    row[cLong] = text(QStringLiteral("%1, основана около %2 года").arg(model.dynasties[d].name).arg(model.dynasties[d].startYear));
                }
                row.add();
            }
            m_stats.dynasties = qint64(model.dynasties.size() - 1);
        }
        {
            Row row(builder, u"ClassDeath"_s);
            const int cId = row.column(u"ID"), cReason = row.column(u"Reason");
            row[cId] = integer(0);
            row[cReason] = text(QStringLiteral("Не указана"));
            row.add();
            for (int i = 0; i < causeCount; ++i) {
                row[cId] = integer(i + 1);
                row[cReason] = text(s(DeathCauses[i]));
                row.add();
            }
        }
        {
            Row row(builder, u"ClassEvents"_s);
            const int cId = row.column(u"ID"), cShort = row.column(u"Short_Value"), cLong = row.column(u"Long_Value");
            for (int i = 0; i < int(std::size(EventTypes)); ++i) {
                row[cId] = integer(i + 1);
                row[cShort] = text(s(EventTypes[i]));
                row[cLong] = text(s(EventTypes[i]));
                row.add();
            }
        }
        {
            Row row(builder, u"Events_Place"_s);
            const int cId = row.column(u"ID"), cPlace = row.column(u"Place"), cCapital = row.column(u"Capital"),
                      cAdd = row.column(u"Add_Info"), cFoto = row.column(u"Foto");
            for (int i = 0; i < model.states.size(); ++i) {
                row[cId] = integer(i + 1);
                row[cPlace] = text(model.states[i]);
                row[cCapital] = text(s(PlaceRoots[size_t(i) % std::size(PlaceRoots)]));
                if (rng.chance(0.5))
                    row[cAdd] = text(rng.chance(0.5) ? QStringLiteral("удельное княжество") : QStringLiteral("независимое государство"));
                if (rng.chance(0.1))
                    row[cFoto] = Value::fromBytes(bitmap(16, 16, uint32_t(rng.next())));
                row.add();
            }
        }
        {
            Row titles(builder, u"ClassTitles"_s);
            const int tId = titles.column(u"CLASS_ID"), tShort = titles.column(u"SHORT_VALU"), tLong = titles.column(u"LONG_VALUE");
            Row classes(builder, u"Classifiers"_s);
            const int cType = classes.column(u"Class_Type"), cId = classes.column(u"Class_ID"),
                      cShort = classes.column(u"Short_Value"), cLong = classes.column(u"Long_Value");
            // Class type 4 in code order 0, 1, 2, ...: its position is its code.
            for (int i = 0; i <= titleCount; ++i) {
                const QString name = i == 0 ? QStringLiteral("(нет)") : s(TitleNames[i - 1]);
                titles[tId] = integer(i);
                titles[tShort] = text(name.left(32));
                titles[tLong] = text(name);
                titles.add();
                classes[cType] = integer(4);
                classes[cId] = integer(i);
                classes[cShort] = text(name.left(32));
                classes[cLong] = text(name);
                classes.add();
            }
            for (int type = 1; type <= 3; ++type)
                for (int i = 0; i < 5; ++i) {
                    classes[cType] = integer(type);
                    classes[cId] = integer(i);
                    classes[cShort] = text(QStringLiteral("Вид %1.%2").arg(type).arg(i));
                    classes.add();
                }
        }
        {
            Row row(builder, u"Tests"_s);
            const int cPart = row.column(u"TestPart_ID"), cQuestion = row.column(u"Question"),
                      cRight = row.column(u"RightAnswer"), cRightText = row.column(u"RightAnswerText"),
                      cIdR = row.column(u"ID_R"), cKind = row.column(u"PR_P_D");
            const int cAnswer[] = {row.column(u"Answer1"), row.column(u"Answer2"), row.column(u"Answer3"), row.column(u"Answer4")};
            const int cIds[] = {row.column(u"ID_1"), row.column(u"ID_2"), row.column(u"ID_3"), row.column(u"ID_4")};
            const int persons = int(model.persons.size() - 1);
            const int dynasties = int(model.dynasties.size() - 1);
            auto caption = [&](int code) {
                const Person &p = model.persons[size_t(code)];
                QString c = s(p.sex == 2 ? FemaleNames[p.name1 % std::size(FemaleNames)] : MaleNames[p.name1 % std::size(MaleNames)]);
                if (p.surname >= 0)
                    c += u' ' + (p.sex == 2 ? feminine(model.surnames[p.surname]) : model.surnames[p.surname]);
                return c;
            };
            for (int q = 0; q < 30; ++q) {
                const bool aboutPersons = q % 2 == 0 || dynasties < 4;
                const int right = rng.between(1, 4);
                row[cPart] = integer(q % 3 + 1);
                row[cQuestion] = text(aboutPersons ? QStringLiteral("Кто из них основал династию?")
                                                   : QStringLiteral("Какая династия правила дольше других?"));
                for (int a = 0; a < 4; ++a) {
                    const int code = aboutPersons ? rng.between(1, std::max(1, persons)) : rng.between(1, dynasties);
                    row[cIds[a]] = integer(code);
                    row[cAnswer[a]] = text(aboutPersons ? caption(code) : model.dynasties[size_t(code)].name);
                    if (a + 1 == right)
                        row[cIdR] = integer(code);
                }
                row[cRight] = integer(right);
                row[cRightText] = text(QStringLiteral("Верный ответ — %1.").arg(right));
                row[cKind] = integer(aboutPersons ? 1 : 2);
                row.add();
            }
        }

        m_stats.generations = model.generations;
        m_stats.cousinMarriages = model.cousinMarriages;
        QString why;
        if (!builder.finish(&why)) {
            if (error)
                *error = why;
            return false;
        }
    } catch (const std::exception &e) {
        if (error)
            *error = exceptionText(e);
        return false;
    }
    return true;
}

} // namespace lineo::gen
