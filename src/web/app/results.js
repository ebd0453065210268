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
}

// "FILE:LINE: expected ..., got ...": where first, then what was expected and what was shown.
export function failed(text) {
  const item = document.createElement('li');
  const where = /^(.*?:\d+): (.*)$/s.exec(text);
  if (where) {
    const at = document.createElement('strong');
    at.textContent = where[1];
    item.append(at, ': ' + where[2]);
  } else {
    item.textContent = text;
  }
  $('failures').append(item);
}

// Every check so far, passed or failed, from the module.
function checks() {
  const answer = bridge.text('checks') || '';
  return answer.split('\n').filter(Boolean).map((row) => {
    const [line, passed, verb, ...what] = row.split('\t');
    return { line: Number(line), passed: passed === '1', verb, what: what.join('\t') };
  });
}

// The student's result: the lesson, the date, whether it has ended, then a line a check.
export function saveResult(lesson, ended) {
  const all = checks();
  const passed = all.filter((c) => c.passed).length;
  const when = new Date().toISOString().replace(/\.\d+Z$/, 'Z');
  const rows = all.map((c) =>
    `${c.passed ? 'passed' : 'FAILED'}  ${lesson.file}:${c.line}  ${c.verb}${c.what ? ': ' + c.what : ''}`);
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
