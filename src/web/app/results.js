// What a lesson came to: messages and the summary line in #results, each failed check in
// #failures, and the student's result saved as a small text file.
import * as bridge from './bridge.js';
import { download } from './files.js';

const $ = (id) => document.getElementById(id);

// A line of #results: a message, the summary, a screenshot's link.
export function result(text, kind) {
  const line = document.createElement('div');
  line.textContent = text;
  if (kind) line.className = kind;
  $('results').append(line);
  return line;
}

export function clearResults() {
  for (const line of Array.from($('results').children)) if (line.id !== 'failures') line.remove();
  $('failures').textContent = '';
  showOutcome('');
  said.length = 0;
}

// A screen reader hears one short sentence per failure, at most one a second, however fast the
// lesson plays: the rest wait their turn.
const said = [];
let saying = null;
function sayNext() {
  saying = null;
  if (!said.length) return;
  $('failure-said').textContent = said.shift();
  saying = setTimeout(sayNext, 1000);
}

// A failed check: the student's sentence (what was asked, what the instrument showed), with the
// diagnostic for whoever wrote the lesson ("FILE:LINE: expected ..., got ...") in its details.
export function failed(text, forStudent) {
  const item = document.createElement('li');
  const where = /^(.*?:\d+): (.*)$/s.exec(text);
  const diagnostic = document.createDocumentFragment();
  if (where) {
    const at = document.createElement('strong');
    at.textContent = where[1];
    diagnostic.append(at, ': ' + where[2]);
  } else {
    diagnostic.append(text);
  }
  if (forStudent) {
    const sentence = document.createElement('p');
    sentence.textContent = forStudent;
    const details = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'Details';
    details.append(summary, diagnostic);
    item.append(sentence, details);
  } else {
    item.append(diagnostic);
  }
  $('failures').append(item);
  said.push(forStudent || text);
  if (!saying) sayNext();
}

// How the lesson went, right under its last caption where the student is looking, with a link to
// what went wrong.
export function showOutcome(text, passed) {
  const outcome = $('outcome');
  outcome.textContent = text;
  outcome.hidden = !text;
  outcome.className = passed ? 'passed' : 'failed';
  if (!text) return;
  // Whoever scrolled down to the clock's buttons sees how it ended, with the last caption, without
  // looking for it (above the status line that stands at the bottom).
  $('caption').scrollIntoView({ block: 'nearest' });
  outcome.scrollIntoView({ block: 'nearest' });
  if (passed) return;
  const link = document.createElement('a');
  link.href = '#failures';
  link.textContent = 'What went wrong';
  outcome.append(' ', link);
}

// Every check so far, passed or failed, from the module.
function checks() {
  const answer = bridge.text('checks') || '';
  return answer.split('\n').filter(Boolean).map((row) => {
    const [line, passed, attempts, verb, ...what] = row.split('\t');
    return { line: Number(line), passed: passed === '1', attempts: Number(attempts), verb, what: what.join('\t') };
  });
}

// The student's result: the lesson, the date, whether it has ended, then a line a check.
export function saveResult(lesson, ended) {
  const all = checks();
  const passed = all.filter((c) => c.passed).length;
  const when = new Date().toISOString().replace(/\.\d+Z$/, 'Z');
  // A check whose step was tried again says how it went after trying again, and how many tries.
  const again = (c) => (c.attempts > 1 ? ` after trying again (${c.attempts} attempts)` : '');
  const rows = all.map((c) =>
    `${c.passed ? 'passed' : 'FAILED'}${again(c)}  ${lesson.file}:${c.line}  ${c.verb}${c.what ? ': ' + c.what : ''}`);
  const text = [
    'KV-20 lesson result',
    `Lesson: ${lesson.title}`,
    `Date: ${when}`,
    `Checks: ${passed} passed, ${all.length - passed} failed${ended ? '' : ' (the lesson had not ended)'}`,
    '',
    ...rows,
    '',
  ].join('\n');
  download(`${lesson.file.replace(/\.scenario$/, '')}-result.txt`, new Blob([text], { type: 'text/plain' }));
}
