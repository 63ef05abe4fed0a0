/*
 * Holds the fixed word lists from which the demo's remedies, rubrics, notes, families, relations
 * and translations are made; there is no logic here beyond counting. The per-chapter symptom lists
 * are private to this file and are reached through kChapters, which stores a pointer and a length
 * for each. Other lists refer to one another by text or by position: families and relations name
 * remedies by abbreviation, chapters name categories by number. The header must be included first:
 * its extern declarations give these const arrays external linkage, which const objects at
 * namespace scope otherwise lack, and linking would fail.
 */
#include "workspace/repertory/repdb_demo_content.h"

#include <iterator>

namespace galv::demo {

// Order matters, because the position is the remedy number: Acon. is 1, Bell. is 16, Zinc. is 68.
// Inserting a remedy in name order renumbers the ones after it; appending does not.
// AddBrowsingDemoRows writes the numbers 3, 6, ... 42 directly, so the list needs at least 42
// entries. Abbreviations are lookup keys and must match to the character, including the final
// point, which Aloe, Apis and Ruta do not have.
const TDemoRemedy kRemedies[] = {
    {"Aconitum napellus", "Acon.", true},
    {"Agaricus muscarius", "Agar.", false},
    {"Allium cepa", "All-c.", false},
    {"Aloe socotrina", "Aloe", false},
    {"Alumina", "Alum.", false},
    {"Ambra grisea", "Ambr.", false},
    {"Anacardium orientale", "Anac.", false},
    {"Antimonium crudum", "Ant-c.", false},
    {"Antimonium tartaricum", "Ant-t.", false},
    {"Apis mellifica", "Apis", true},
    {"Argentum nitricum", "Arg-n.", false},
    {"Arnica montana", "Arn.", true},
    {"Arsenicum album", "Ars.", true},
    {"Aurum metallicum", "Aur.", false},
    {"Baryta carbonica", "Bar-c.", false},
    {"Belladonna", "Bell.", true},
    {"Berberis vulgaris", "Berb.", false},
    {"Bryonia alba", "Bry.", true},
    {"Calcarea carbonica", "Calc.", true},
    {"Calcarea phosphorica", "Calc-p.", false},
    {"Cantharis", "Canth.", false},
    {"Carbo vegetabilis", "Carb-v.", false},
    {"Causticum", "Caust.", true},
    {"Chamomilla", "Cham.", false},
    {"China officinalis", "Chin.", false},
    {"Cocculus indicus", "Cocc.", false},
    {"Coffea cruda", "Coff.", false},
    {"Colocynthis", "Coloc.", false},
    {"Conium maculatum", "Con.", false},
    {"Drosera rotundifolia", "Dros.", false},
    {"Dulcamara", "Dulc.", false},
    {"Ferrum metallicum", "Ferr.", false},
    {"Gelsemium sempervirens", "Gels.", false},
    {"Graphites", "Graph.", false},
    {"Hepar sulphuris calcareum", "Hep.", false},
    {"Hyoscyamus niger", "Hyos.", false},
    {"Hypericum perforatum", "Hyper.", false},
    {"Ignatia amara", "Ign.", true},
    {"Ipecacuanha", "Ip.", false},
    {"Kali bichromicum", "Kali-bi.", false},
    {"Kali carbonicum", "Kali-c.", false},
    {"Lachesis muta", "Lach.", true},
    {"Ledum palustre", "Led.", false},
    {"Lycopodium clavatum", "Lyc.", true},
    {"Magnesia phosphorica", "Mag-p.", false},
    {"Mercurius solubilis", "Merc.", true},
    {"Natrium muriaticum", "Nat-m.", true},
    {"Nitricum acidum", "Nit-ac.", false},
    {"Nux vomica", "Nux-v.", true},
    {"Opium", "Op.", false},
    {"Petroleum", "Petr.", false},
    {"Phosphorus", "Phos.", true},
    {"Phytolacca decandra", "Phyt.", false},
    {"Platinum metallicum", "Plat.", false},
    {"Podophyllum peltatum", "Podo.", false},
    {"Pulsatilla pratensis", "Puls.", true},
    {"Rhus toxicodendron", "Rhus-t.", true},
    {"Ruta graveolens", "Ruta", false},
    {"Sabadilla", "Sabad.", false},
    {"Sepia officinalis", "Sep.", true},
    {"Silicea terra", "Sil.", true},
    {"Spongia tosta", "Spong.", false},
    {"Staphysagria", "Staph.", false},
    {"Stramonium", "Stram.", false},
    {"Sulphur", "Sulph.", true},
    {"Thuja occidentalis", "Thuj.", false},
    {"Veratrum album", "Verat.", false},
    {"Zincum metallicum", "Zinc.", false},
};
// The header declares the array without a bound, so std::size works only here, where the
// initializer is visible; other files need this exported count.
const size_t kRemedyCount = std::size(kRemedies);

namespace {

// Reached through the chapter "Myseľ". AddBrowsingDemoRows looks for names that begin with "Myseľ,
// " to find up to three targets for its cross-reference rubric, so renaming that chapter would
// leave the rubric without them.
const TDemoSymptom kMind[] = {
    {"úzkosť", "anxiety", "nepokoj vnútorný"}, {"strach", "fear", "obava"},
    {"smútok", "sadness", "skľúčenosť"},       {"podráždenosť", "irritability", "popudlivosť"},
    {"plač", "weeping", nullptr},              {"zábudlivosť", "forgetfulness", nullptr},
    {"hnev", "anger", "zlosť"},                {"žiarlivosť", "jealousy", nullptr},
};
// The first entry repeats the chapter's own name in lower case. The rubric "Závrat" alone, without
// a symptom, is not made from this list but added by AddBrowsingDemoRows.
const TDemoSymptom kVertigo[] = {
    {"závrat", "vertigo", "točenie hlavy"},
    {"závrat pri vstávaní", "vertigo on rising", nullptr},
    {"sklon k pádu", "tendency to fall", nullptr},
};
// Symptom words are unique within a chapter, not across chapters: "bolesť" occurs here and in
// eight other lists, so a symptom is identified only together with its chapter.
const TDemoSymptom kHead[] = {
    {"bolesť", "pain", "bolenie"},         {"ťažoba", "heaviness", nullptr},
    {"horúčava", "heat", "teplo"},         {"pulzovanie", "pulsation", "búšenie"},
    {"svrbenie kože hlavy", "itching of scalp", nullptr}, {"tlak", "pressing pain", "tlačenie"},
    {"potenie", "perspiration", "pot"},
};
const TDemoSymptom kEye[] = {
    {"zápal", "inflammation", nullptr},          {"slzenie", "lachrymation", "slzotok"},
    {"pálenie", "burning", nullptr},             {"svetloplachosť", "photophobia", "citlivosť na svetlo"},
    {"opuch viečok", "swelling of lids", nullptr}, {"začervenanie", "redness", nullptr},
};
// The same Slovak word can have different English texts: "upchatie" is "stopped sensation" here
// and "obstruction" in kNose. The English must therefore be taken from the entry, not looked up by
// the Slovak word.
const TDemoSymptom kEar[] = {
    {"bolesť", "pain", "bolenie"},
    {"hučanie", "noises", "šum v ušiach"},
    {"výtok", "discharge", nullptr},
    {"upchatie", "stopped sensation", nullptr},
};
const TDemoSymptom kNose[] = {
    {"nádcha", "coryza", "sople"},   {"krvácanie", "epistaxis", nullptr},
    {"upchatie", "obstruction", nullptr}, {"kýchanie", "sneezing", nullptr},
    {"suchosť", "dryness", nullptr},
};
// The second wording belongs to the entry, not to the word: "horúčava" has none here but has
// "teplo" in kHead.
const TDemoSymptom kFace[] = {
    {"bolesť", "pain", "bolenie"},       {"opuch", "swelling", nullptr},
    {"bledosť", "paleness", nullptr},    {"červenosť", "redness", nullptr},
    {"horúčava", "heat", nullptr},
};
const TDemoSymptom kMouth[] = {
    {"suchosť", "dryness", nullptr},       {"vriedky", "aphthae", "afty"},
    {"slinenie", "salivation", nullptr},   {"zápach", "odor offensive", nullptr},
    {"chuť horká", "taste bitter", nullptr},
};
const TDemoSymptom kThroat[] = {
    {"bolesť", "pain", "bolenie"},
    {"zápal", "inflammation", nullptr},
    {"škrabanie", "scraping", nullptr},
    {"pocit hrče", "lump sensation", nullptr},
};
// "ťažoba" is absent from this list; the rubrics under "Žalúdok, ťažoba" come from
// AddSynMMDemoRows, with grades chosen for them.
const TDemoSymptom kStomach[] = {
    {"nevoľnosť", "nausea", "nutkanie na zvracanie"}, {"zvracanie", "vomiting", "vracanie"},
    {"smäd", "thirst", nullptr},                         {"pálenie záhy", "heartburn", nullptr},
    {"grganie", "eructations", "ruchanie"},              {"bolesť", "pain", "bolenie"},
};
const TDemoSymptom kAbdomen[] = {
    {"bolesť", "pain", "bolenie"},          {"nafúknutie", "distension", nullptr},
    {"kŕče", "cramping", nullptr},          {"plynatosť", "flatulence", nullptr},
    {"škvŕkanie", "rumbling", nullptr},
};
const TDemoSymptom kRectum[] = {
    {"hnačka", "diarrhea", nullptr},
    {"zápcha", "constipation", nullptr},
    {"hemoroidy", "hemorrhoids", "zlatá žila"},
    {"svrbenie", "itching", nullptr},
};
// These are adjectives that make sense only after the chapter name, as in "Kašeľ" with "suchý". No
// entry has a second wording, so code reading SkAlt must cope with a chapter where it is nullptr
// throughout.
const TDemoSymptom kCough[] = {
    {"suchý", "dry", nullptr},             {"dráždivý", "irritating", nullptr},
    {"štekavý", "barking", nullptr},       {"záchvatovitý", "paroxysmal", nullptr},
    {"vlhký", "loose", nullptr},
};
// "úzkosť v hrudníku" contains the kMind symptom "úzkosť", so a search for part of a name can hit
// both chapters.
const TDemoSymptom kChest[] = {
    {"bolesť", "pain", "bolenie"},
    {"búšenie srdca", "palpitation of heart", nullptr},
    {"tieseň", "oppression", nullptr},
    {"úzkosť v hrudníku", "anxiety in chest", nullptr},
};
const TDemoSymptom kBack[] = {
    {"bolesť", "pain", "bolenie"},
    {"stuhnutosť", "stiffness", nullptr},
    {"slabosť", "weakness", nullptr},
    {"chlad", "coldness", nullptr},
};
const TDemoSymptom kExtremities[] = {
    {"bolesť", "pain", "bolenie"},     {"kŕče", "cramps", nullptr},
    {"necitlivosť", "numbness", "tŕpnutie"}, {"opuch", "swelling", nullptr},
    {"chlad", "coldness", nullptr},    {"trhavá bolesť", "tearing pain", nullptr},
};
const TDemoSymptom kSleep[] = {
    {"nespavosť", "sleeplessness", "bdenie"},
    {"ospalosť", "sleepiness", nullptr},
    {"sny desivé", "dreams frightful", nullptr},
    {"nepokojný spánok", "restless", nullptr},
};
// "pot" has the second wording "potenie", while kHead has the same two words the other way round.
// A search limited to first wordings finds each word in a different chapter.
const TDemoSymptom kFever[] = {
    {"zimnica", "chill", "triaška"},
    {"horúčava suchá", "heat dry", nullptr},
    {"horúčka prerušovaná", "intermittent fever", nullptr},
    {"pot", "perspiration", "potenie"},
};
const TDemoSymptom kSkin[] = {
    {"svrbenie", "itching", "svrbivosť"}, {"vyrážka", "eruptions", nullptr},
    {"pľuzgiere", "vesicles", nullptr},   {"suchosť", "dryness", nullptr},
    {"vredy", "ulcers", nullptr},
};
// "kŕče" is "convulsions" here, "cramping" in kAbdomen and "cramps" in kExtremities, another case
// where the chapter decides the translation.
const TDemoSymptom kGeneral[] = {
    {"slabosť", "weakness", "ochabnutosť"},   {"vyčerpanosť", "exhaustion", nullptr},
    {"chudnutie", "emaciation", nullptr},     {"zápal", "inflammation", nullptr},
    {"kŕče", "convulsions", nullptr},         {"nedostatok životného tepla", "lack of vital heat", nullptr},
};

}  // namespace

// Takes the length from the list itself, so adding a symptom cannot leave a stale count: kMind
// gives 8 and kVertigo gives 3. The argument must be a real array; std::size does not accept a
// plain pointer.
#define DEMO_CHAPTER(sk, en, cat, list) {sk, en, cat, list, std::size(list)}
// The third value is a category number from 1 to 4, one more than the index in kCategoryNames:
// "Hlava" has 3 and so belongs to "Hlava a zmyslové orgány" at index 2. The 20 chapters hold 100
// symptoms together. There is no chapter "Zuby", since AddBrowsingDemoRows needs that heading to
// have no rubrics with remedies.
const TDemoChapter kChapters[] = {
    DEMO_CHAPTER("Myseľ", "Mind", 1, kMind),
    DEMO_CHAPTER("Závrat", "Vertigo", 2, kVertigo),
    DEMO_CHAPTER("Hlava", "Head", 3, kHead),
    DEMO_CHAPTER("Oči", "Eye", 3, kEye),
    DEMO_CHAPTER("Uši", "Ear", 3, kEar),
    DEMO_CHAPTER("Nos", "Nose", 3, kNose),
    DEMO_CHAPTER("Tvár", "Face", 3, kFace),
    DEMO_CHAPTER("Ústa", "Mouth", 3, kMouth),
    DEMO_CHAPTER("Hrdlo", "Throat", 3, kThroat),
    DEMO_CHAPTER("Žalúdok", "Stomach", 4, kStomach),
    DEMO_CHAPTER("Brucho", "Abdomen", 4, kAbdomen),
    DEMO_CHAPTER("Konečník", "Rectum", 4, kRectum),
    DEMO_CHAPTER("Kašeľ", "Cough", 4, kCough),
    DEMO_CHAPTER("Hrudník", "Chest", 4, kChest),
    DEMO_CHAPTER("Chrbát", "Back", 4, kBack),
    DEMO_CHAPTER("Končatiny", "Extremities", 4, kExtremities),
    DEMO_CHAPTER("Spánok", "Sleep", 2, kSleep),
    DEMO_CHAPTER("Horúčka", "Fever", 2, kFever),
    DEMO_CHAPTER("Koža", "Skin", 4, kSkin),
    DEMO_CHAPTER("Celkové", "Generalities", 2, kGeneral),
};
#undef DEMO_CHAPTER
// Counts chapters, not symptoms; the length of a symptom list is in its chapter's SymptomCount.
const size_t kChapterCount = std::size(kChapters);

// Some English texts contain a comma, such as "motion, on" for "pri pohybe". Splitting a name at
// its commas can thus give more parts in English than in Slovak.
const TDemoPhrase kModalities[] = {
    {"ráno", "morning"},
    {"dopoludnia", "forenoon"},
    {"popoludní", "afternoon"},
    {"večer", "evening"},
    {"v noci", "night"},
    {"o polnoci", "midnight"},
    {"po jedle", "eating, after"},
    {"pri pohybe", "motion, on"},
    {"v pokoji", "rest, during"},
    {"v teple", "warmth agg."},
    {"na čerstvom vzduchu", "open air"},
    {"pri ležaní", "lying, while"},
    {"ľavá strana", "left side"},
    {"pravá strana", "right side"},
    {"v studenom počasí", "cold weather"},
    {"pri chôdzi", "walking, while"},
};
const size_t kModalityCount = std::size(kModalities);

// The order is fixed by the numbers used in kChapters and in the rows written by the browsing and
// SynMM code. Swapping two names would silently move rubrics to another category.
const char* const kCategoryNames[] = {
    "Psychické symptómy",
    "Celkové symptómy",
    "Hlava a zmyslové orgány",
    "Trup, končatiny a koža",
};
const size_t kCategoryCount = std::size(kCategoryNames);

// Sentences can be added freely as far as the long note of AddBrowsingDemoRows is concerned: it
// takes the highest sentence id in the database plus one, not a number based on this list.
const char* const kNoteSentences[] = {
    "Symptóm sa zhoršuje pri námahe a zlepšuje sa v pokoji.",
    "Často sprevádzané smädom po studenej vode.",
    "Pozorované najmä po prechladnutí alebo premočení.",
    "Bolesť je pálivá, zlepšuje sa teplom.",
    "Objavuje sa pravidelne v rovnakú hodinu.",
    "Sprevádzané veľkou slabosťou a potrebou ležať.",
    "Zhoršenie po rozčúlení alebo po zlých správach.",
    "Charakteristické sú striedavé strany tela.",
};
const size_t kNoteSentenceCount = std::size(kNoteSentences);

// The position gives the number: "in children" at index 2 has NCID 3. Append new conditions at the
// end to keep the existing numbers.
const TDemoPhrase kNoteConditions[] = {
    {"", ""},
    {"Boenninghausen", "podľa Boenninghausena"},
    {"in children", "u detí"},
    {"in women", "u žien"},
};
const size_t kNoteConditionCount = std::size(kNoteConditions);

// Parents stand before their children, and a ParentId is an Id from this list, not an index:
// "Hady" has parent 12, which is at index 11. A family may have both members and subfamilies, as
// 12 does, or subfamilies alone, as 1 and 8 do. Member abbreviations must occur in kRemedies; not
// every remedy there has a family, for example Sulph.
const TDemoFamily kFamilies[] = {
    {1, 0, "Rastlinná ríša", ""},
    {2, 1, "Ranunculaceae", "Acon. Puls."},
    {3, 1, "Solanaceae", "Bell. Hyos. Stram. Dulc."},
    {4, 1, "Liliaceae", "All-c. Aloe Sabad. Verat."},
    {5, 1, "Loganiaceae", "Nux-v. Ign. Gels."},
    {6, 1, "Anacardiaceae", "Rhus-t. Anac."},
    {7, 1, "Compositae", "Arn. Cham."},
    {8, 0, "Minerálna ríša", ""},
    {9, 8, "Zlúčeniny vápnika", "Calc. Calc-p. Hep."},
    {10, 8, "Zlúčeniny draslíka", "Kali-bi. Kali-c. Caust."},
    {11, 8, "Kovy", "Aur. Ferr. Plat. Zinc. Arg-n. Merc. Alum."},
    {12, 0, "Živočíšna ríša", "Apis Canth. Spong. Ambr. Sep."},
    {13, 12, "Hady", "Lach."},
};
const size_t kFamilyCount = std::size(kFamilies);

// Pairs have a direction and are listed one way: Ign. to Nat-m. does not imply the reverse. Nux-v.
// and Puls. do not appear as From in the antidote table; keep it so, because AddBrowsingDemoRows
// deletes and refills the antidote rows of these two remedies.
const TDemoRelation kRelations[] = {
    {"RemFilters_Complementary", "Bell.", "Calc."},
    {"RemFilters_Complementary", "Puls.", "Sil."},
    {"RemFilters_Complementary", "Nat-m.", "Sep."},
    {"RemFilters_Complementary", "Ars.", "Thuj."},
    {"RemFilters_Complementary", "Ign.", "Nat-m."},
    {"RemFilters_FollowsWell", "Sulph.", "Calc."},
    {"RemFilters_FollowsWell", "Calc.", "Lyc."},
    {"RemFilters_FollowsWell", "Nux-v.", "Sulph."},
    {"RemFilters_FollowsWell", "Acon.", "Bell."},
    {"RemFilters_FollowsWell", "Bry.", "Rhus-t."},
    {"RemFilters_Incompatible", "Apis", "Rhus-t."},
    {"RemFilters_Incompatible", "Phos.", "Caust."},
    {"RemFilters_Incompatible", "Merc.", "Sil."},
    {"RemFilters_Incompatible", "Calc.", "Bry."},
    {"RemFilters_AntidotedBy", "Coff.", "Cham."},
    {"RemFilters_AntidotedBy", "Acon.", "Nux-v."},
    {"RemFilters_AntidotedBy", "Merc.", "Hep."},
    {"RemFilters_AntidotedBy", "Op.", "Ip."},
    {"RemFilters_AntidotedBy", "Bell.", "Op."},
};
const size_t kRelationCount = std::size(kRelations);

// Entries are single words, so "v noci" is covered by the two rows "v" and "noci". The Slovak word
// is not a unique key: "tlak" has two rows with different Czech words.
const TDemoTranslation kTranslations[] = {
    {"hlava", "hlava", ""},         {"bolesť", "bolest", ""},       {"ráno", "ráno", ""},
    {"večer", "večer", ""},         {"v", "v", ""},                 {"noci", "noci", ""},
    {"úzkosť", "úzkost", ""},       {"strach", "strach", ""},       {"oči", "oči", ""},
    {"pálenie", "pálení", ""},      {"kašeľ", "kašel", ""},         {"suchý", "suchý", ""},
    {"spánok", "spánek", ""},       {"koža", "kůže", ""},           {"svrbenie", "svědění", ""},
    {"tlak", "tlak", "pressing"},   {"tlak", "nátlak", ""},         {"žalúdok", "žaludek", ""},
};
const size_t kTranslationCount = std::size(kTranslations);

}  // namespace galv::demo
