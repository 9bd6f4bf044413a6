#!/usr/bin/env node
// Replays PGN games with chess.js, a rules library that has nothing to do
// with Pellik, and reports for every game whether each move was legal and how
// the final position stands.  The match runner trusts this, not the engines'
// claims nor the front end's adjudications.
//
//   node arbiter.cjs game.pgn [more.pgn ...]    one JSON object a game, a line each
//
// A file may hold several games.  Every game starts from the initial position
// or from its FEN tag.  The output of a game:
//   {file, index, tags, moves: [{san, uci}], illegal: null | {ply, text},
//    end: "checkmate" | "stalemate" | "insufficient" | "threefold" | "fifty" | "",
//    turn: "w" | "b", comment: last comment before the result, fen}
'use strict';
const fs = require('fs');
const path = require('path');

function loadChess() {
  const places = [];
  if (process.env.PELLIK_NODE_MODULES) places.push(process.env.PELLIK_NODE_MODULES);
  places.push(path.join(__dirname, 'node_modules'));
  for (const place of places) {
    try {
      return require(require.resolve('chess.js', { paths: [place] })).Chess;
    } catch (e) {
      // try the next place
    }
  }
  try {
    return require('chess.js').Chess;
  } catch (e) {
    process.stderr.write('arbiter: chess.js is missing: run scripts/match/setup.sh ' +
                         '(or: npm install --prefix scripts/match chess.js)\n');
    process.exit(3);
  }
}
const Chess = loadChess();

// Splits a file into games: tag pairs, then movetext up to a result token.
function splitGames(text) {
  const games = [];
  let tags = {};
  let movetext = [];
  let inMoves = false;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const tag = /^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]$/.exec(line);
    if (tag && !inMoves) {
      tags[tag[1]] = tag[2];
      continue;
    }
    if (tag && inMoves) {
      games.push({ tags, movetext: movetext.join('\n') });
      tags = {};
      tags[tag[1]] = tag[2];
      movetext = [];
      inMoves = false;
      continue;
    }
    if (line === '' && !inMoves) continue;
    inMoves = true;
    movetext.push(raw);
  }
  if (inMoves || Object.keys(tags).length) games.push({ tags, movetext: movetext.join('\n') });
  return games;
}

// Tokens of movetext: comments, moves, results; variations and NAGs dropped.
function tokens(movetext) {
  const out = [];
  let i = 0;
  let depth = 0;
  while (i < movetext.length) {
    const c = movetext[i];
    if (c === '{') {
      const end = movetext.indexOf('}', i);
      const stop = end < 0 ? movetext.length : end;
      if (depth === 0) out.push({ comment: movetext.slice(i + 1, stop).replace(/\s+/g, ' ').trim() });
      i = stop + 1;
      continue;
    }
    if (c === ';') {
      const end = movetext.indexOf('\n', i);
      i = end < 0 ? movetext.length : end + 1;
      continue;
    }
    if (c === '(') { depth++; i++; continue; }
    if (c === ')') { depth = Math.max(0, depth - 1); i++; continue; }
    if (/\s/.test(c)) { i++; continue; }
    let j = i;
    while (j < movetext.length && !/[\s{}();]/.test(movetext[j])) j++;
    const word = movetext.slice(i, j);
    i = j;
    if (depth > 0) continue;
    if (/^\$\d+$/.test(word)) continue;
    if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(word)) { out.push({ result: word }); continue; }
    const move = word.replace(/^\d+\.+/, '');
    if (move === '' || /^\d+\.*$/.test(move)) continue;
    out.push({ move });
  }
  return out;
}

function judge(game, file, index) {
  const chess = game.tags.FEN ? new Chess(game.tags.FEN) : new Chess();
  const moves = [];
  let illegal = null;
  let comment = '';
  let resultToken = '';
  for (const t of tokens(game.movetext)) {
    if (t.comment !== undefined) { comment = t.comment; continue; }
    if (t.result !== undefined) { resultToken = t.result; break; }
    if (illegal) continue;
    let done = null;
    try {
      done = chess.move(t.move.replace(/[!?]+$/, ''));
    } catch (e) {
      done = null;
    }
    if (!done) {
      illegal = { ply: moves.length, text: t.move };
      continue;
    }
    moves.push({ san: done.san, uci: done.from + done.to + (done.promotion || '') });
  }
  let end = '';
  if (chess.isCheckmate()) end = 'checkmate';
  else if (chess.isStalemate()) end = 'stalemate';
  else if (chess.isInsufficientMaterial()) end = 'insufficient';
  else if (chess.isThreefoldRepetition()) end = 'threefold';
  else if (chess.isDraw()) end = 'fifty';
  return {
    file, index, tags: game.tags, moves, illegal, end, turn: chess.turn(), comment,
    result_token: resultToken, fen: chess.fen(),
  };
}

let status = 0;
for (const file of process.argv.slice(2)) {
  let text;
  try {
    text = fs.readFileSync(file, 'latin1');
  } catch (e) {
    process.stdout.write(JSON.stringify({ file, error: String(e.message || e) }) + '\n');
    status = 1;
    continue;
  }
  splitGames(text).forEach((game, index) => {
    process.stdout.write(JSON.stringify(judge(game, file, index)) + '\n');
  });
}
process.exit(status);
