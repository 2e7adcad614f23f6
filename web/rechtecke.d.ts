// The page's module as its scripts see it: the functions, classes and
// enumerations that page.cpp binds with embind, and the records of
// records.h. scripts/format.sh --check holds the scripts to it with
// tsc --checkJs (web/tsconfig.json).

/** A bar as the page draws it (TBarState). */
export interface BarState {
  position: number;
  min: number;
  max: number;
  thumb: number;
  lastThumb: number;
  label: string;
}

/** What the bars' problem allows (TProblemState). */
export interface ProblemState {
  key: 'problemFree' | 'problemOverlaps' | 'problemAtLeast';
  totalAtLeast: number;
  unreachable: boolean;
  numbers: number;
  size: number;
}

/** The words' key of the status line. */
export type StatusKey = 'statusReady' | 'statusRunning' | 'statusStopped' | 'statusPaused';

/** What the page shows besides the picture (TPageState). */
export interface PageState {
  bars: [BarState, BarState, BarState, BarState];
  area: string;
  status: StatusKey;
  red: boolean;
  running: boolean;
  overBudget: boolean;
  budget: number;
  generations: number;
  startState: number;
  shown: boolean;
  randomState: number;
  link: string;
  speed: number;
  paused: boolean;
  lesson: number;
  problem: ProblemState;
  /** "ea": the window's search */
  method: string;
  /** "" where no search is shown */
  shownMethod: string;
  evaluations: number;
}

/** A line of points (TPoints). */
export interface Points {
  generations: Int32Array;
  totals: Int32Array;
}

/** The live curve (TCurveFrame). */
export interface CurveFrame {
  best: Points;
  falls: Points;
  mean: Points;
  worst: Points;
  method: boolean;
  /** the axes' ends, as the "Verlauf" window's */
  xMax: number;
  yMax: number;
}

/** A layout of the population: squares and overlaps as left, top, right, bottom, ... */
export interface LayoutFrame {
  total: number;
  squares: Int32Array;
  /** each square's move, an index into moveNames */
  moves: Int32Array;
}

/** The population of the latest generation, or what a method holds. */
export interface PopulationFrame {
  version: number;
  /** the method's name, where a method's run is shown */
  method?: string;
  generation: number;
  best: number;
  /** -1: just seeded */
  parent: number;
  layouts: LayoutFrame[];
  moveNames: ('kept' | 'shifted' | 'replaced')[];
  overlaps: Int32Array;
}

/** A run as it crosses from a worker to the page (TRunRecord). */
export interface RunRecord {
  run: number;
  generations: number;
  bestTotal: number;
  finished: boolean;
  microseconds: number;
  /** generation, total, generation, total, ... */
  history: Int32Array;
}

/** A setting's figures as summary.csv holds them, null for an empty cell (TSummaryRecord). */
export interface SummaryRecord {
  runs: number;
  finished: number;
  successRate: number | null;
  successLow: number | null;
  successHigh: number | null;
  ert: number | null;
  ertLow: number | null;
  ertHigh: number | null;
  medianAll: number | null;
  medianAllLow: number | null;
  medianAllHigh: number | null;
  /** the words' key that says why a figure is infinite */
  infinityKey: 'infinityNone' | 'infinitySome';
}

/** Two settings compared (TComparisonRecord). */
export interface ComparisonRecord {
  summaryA: SummaryRecord;
  summaryB: SummaryRecord;
  p: number;
  a12: number;
  a12Low: number;
  a12High: number;
  /** p as shown: "p < pShown" where pBelow, else "p = pShown" */
  pBelow: boolean;
  pShown: number;
  ratio: number | null;
  ratioLow: number | null;
  ratioHigh: number | null;
  ratioInfinityKey: 'infinityNone' | 'infinitySome';
  verdict: Verdict;
}

/** Why a field's text is refused (TFieldError). */
export interface FieldError {
  /** the words' key that names the field */
  field: string;
  min: number;
  max: number;
  text: string;
  leadingZero: boolean;
}

/** A setting as the repetitions take it. */
export interface RepetitionSetting {
  numbers: number;
  size: number;
  variation: number;
  mutate: number;
  /** the algorithm with its parameters ("anneal:start=400"); the window's search without it */
  algorithm?: string;
  /** costs count evaluations */
  evaluations?: boolean;
  /** the parameters apart from their start values, for the setting's line */
  parameters?: string;
}

/** A bar's fixed facts. */
export interface BarFacts {
  key: string;
  letter: string;
  min: number;
  max: number;
}

/** A parameter of a method, as the comparison's fields take it. */
export interface MethodParameter {
  key: string;
  min: number;
  max: number;
  start: string;
}

/** A step of the lesson. */
export interface LessonStep {
  link: string;
  compare: { variation: number; mutate: number; repeat: number; seed: number } | null;
}

/** The page's fixed facts (Facts). */
export interface PageFacts {
  target: number;
  budget: number;
  version: string;
  width: number;
  height: number;
  bars: BarFacts[];
  tabIndex: Record<string, number>;
  speeds: number[];
  announceEvery: number;
  repeatDelay: number;
  repeatEvery: number;
  methods: string[];
  methodParameters: Record<string, MethodParameter[]>;
  lessons: LessonStep[];
  repeatMin: number;
  repeatMax: number;
  populationSize: number;
  /** the bars that the comparison sets for B */
  searchBars: number[];
  commands: { repeat: string; compare: string };
}

/** The names of a bar's inputs: BarAction's values. */
export type BarActionName = 'stepSub' | 'stepAdd' | 'pageSub' | 'pageAdd' | 'toMin' | 'toMax' | 'drag' | 'set';

/** A value of an embind enumeration. */
export interface EnumValue<Name extends string> {
  readonly value: number;
  readonly __enum?: Name;
}
export type BarAction = EnumValue<'BarAction'>;
export type WheelUnit = EnumValue<'WheelUnit'>;
export type TimeKey = EnumValue<'TimeKey'>;
export type Verdict = EnumValue<'Verdict'>;

/** What a class of the module holds lives in the module's memory until delete. */
export interface Owned {
  delete(): void;
}

/** A shard of a setting's runs, made a slice at a time. */
export interface RepetitionShard extends Owned {
  advance(milliseconds: number): boolean;
  takeRuns(): RunRecord[];
}

/** The runs of every shard, gathered on the page. */
export interface RepetitionResults extends Owned {
  add(run: RunRecord): void;
  made(): number;
  summary(): SummaryRecord;
  /** the runtime distribution's line, and where its axis ends */
  ecdf(): { generations: Float64Array; shares: Float64Array; end: number };
  iohProfiler(): Uint8Array;
}

/** What the repetitions' fields hold. */
export interface RepetitionFields {
  repeat?: number;
  seed?: number;
  error?: FieldError;
}

/** What the comparison's fields hold. */
export interface CompareFields {
  a?: RepetitionSetting;
  b?: RepetitionSetting;
  error?: FieldError;
  same?: boolean;
}

/** An instance of the page's module. */
export interface Module {
  open(address: string): string;
  link(): string;
  facts(): PageFacts;
  scroll(bar: number, action: BarAction, value: number): boolean;
  wheel(bar: number, delta: number, unit: WheelUnit): boolean;
  thumb(bar: BarState, way: number, least: number): { width: number; left: number };
  dragPlace(bar: BarState, x: number, way: number, width: number): number;
  /** -1 before a run is made */
  secondsLeft(made: number, left: number, elapsed: number): number;
  shardsFor(processors: number, repeat: number): number;
  create(): void;
  remove(): void;
  again(): void;
  createFrom(seed: number): void;
  chooseMethod(name: string): boolean;
  lesson(step: number): boolean;
  seedField(text: string): { seed?: number; error?: FieldError };
  idle(milliseconds: number): number;
  running(): boolean;
  state(): PageState;
  pixels(): Uint8ClampedArray | null;
  curve(count: number): CurveFrame;
  population(version: number): PopulationFrame | null;
  setTimeControl(speed: number, paused: boolean): boolean;
  step(): boolean;
  wait(): number;
  historyCsv(): string;
  barKey(name: string): BarActionName | null;
  timeKey(name: string): TimeKey | null;
  words(language: string): Record<string, string>;
  language(address: string, browserLanguage: string): string;
  setLanguage(language: string): void;
  repetitions(repeat: string, seed: string): RepetitionFields;
  compareFields(
    a: RepetitionSetting,
    variation: string,
    mutate: string,
    algorithmA: string,
    algorithmB: string,
    parametersA: Record<string, string>,
    parametersB: Record<string, string>,
  ): CompareFields;
  compare(a: RepetitionResults, b: RepetitionResults): ComparisonRecord | null;
  BarAction: Record<BarActionName, BarAction>;
  WheelUnit: { pixel: WheelUnit; line: WheelUnit; page: WheelUnit; values: Record<number, WheelUnit> };
  TimeKey: { pauseOrGoOn: TimeKey; step: TimeKey };
  Verdict: { apart: Verdict; aFewer: Verdict; bFewer: Verdict };
  RepetitionShard: new (setting: RepetitionSetting, repeat: number, seed: number, index: number, count: number) => RepetitionShard;
  RepetitionResults: new (setting: RepetitionSetting, repeat: number, seed: number) => RepetitionResults;
}

/** The options that make an instance of compiled code. */
export interface ModuleOptions {
  instantiateWasm(
    imports: WebAssembly.Imports,
    receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ): object;
}

declare global {
  /** The module's factory, from the script before the page's (emscripten's MODULARIZE). */
  function RechteckeModule(options: ModuleOptions): Promise<Module>;
}
